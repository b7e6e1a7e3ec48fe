#pragma once
// clsTemplate: one code template, a ".hdr"/".ftr" file pair in the template folder.
//   Name        display name (the first line of the file's fixed block; empty without a block)
//   FileName    base name of the file pair, the key in colTemplates
//   Header      header text, inserted after a procedure's declaration
//   Footer      footer text, inserted before its end
//   BlockLine2, BlockLine3  the further lines of the fixed block
// All start empty. Texts are lines joined by CR LF, without a break after the last line.
#include "platform/vb/Variant.h"

#include <string>

class clsTemplate : public vb::Object {
public:
    const std::string& Name() const { return msName; }
    void SetName(std::string value) { msName = std::move(value); }
    const std::string& FileName() const { return msFileName; }
    void SetFileName(std::string value) { msFileName = std::move(value); }
    const std::string& Header() const { return msHeader; }
    void SetHeader(std::string value) { msHeader = std::move(value); }
    const std::string& Footer() const { return msFooter; }
    void SetFooter(std::string value) { msFooter = std::move(value); }
    const std::string& BlockLine2() const { return msBlockLine2; }
    void SetBlockLine2(std::string value) { msBlockLine2 = std::move(value); }
    const std::string& BlockLine3() const { return msBlockLine3; }
    void SetBlockLine3(std::string value) { msBlockLine3 = std::move(value); }

private:
    std::string msName;
    std::string msFileName;
    std::string msHeader;
    std::string msFooter;
    std::string msBlockLine2;
    std::string msBlockLine3;
};
