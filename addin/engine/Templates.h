#pragma once
// Code template files and the engine's current template.
//
// A template file (".hdr" header, ".ftr" footer) is text in lines. It may begin with a fixed block of
// four lines: the marker "DO NOT CHANGE THE NEXT 4 LINES" (its first item as free-format input reads
// it: up to the first comma, blanks and enclosing quotes dropped, compared without regard to case),
// then the display name and two further lines. The rest (or the whole file) is the template text,
// its lines joined by CR LF; a final line break adds nothing. Lines end at CR LF, LF or CR.
#include <string>

class clsTemplate;

// Reads FileBase & Ext into Template: the text becomes its Header when Ext is ".hdr", else its
// Footer; block lines fill Name, BlockLine2 and BlockLine3 only while those are empty. A missing file
// gives an empty text and True; an empty file, one that ends inside its block or one that cannot be
// read gives an empty text and False (block lines read before that stay). Never reports: a file that
// is there but cannot be read (no rights, not a regular file, larger than 64 MiB) puts why, naming
// the file, into Unreadable when given.
bool ReadTemplateFile(const std::string& FileBase, const std::string& Ext, clsTemplate& Template,
                      std::string* Unreadable = nullptr);

// Makes the template Name (the engine's DefaultTemplate when Name is blank) the current one: reads
// its files from goEngine's TemplatePath into goEngine's HeaderText and FooterText. A missing file
// leaves its text empty (a template may be a header alone). A file that is there but cannot be read
// leaves its text empty too, and goEngine's TemplateFault then says which file and why ("" once
// both were read). Unexpected errors show the standard error report.
void ApplyTemplate(const std::string& Name);

// Whether the engine's current template may be inserted: True unless a file of it could not be read.
// Then the template Name (the default when blank) is applied again, as its file may have been mended
// since; when that still leaves a fault, the user is told the fault and that nothing was changed, and
// the answer is False. Every command that inserts a template asks this before it changes anything.
bool TemplateReadable(const std::string& Name = {});
