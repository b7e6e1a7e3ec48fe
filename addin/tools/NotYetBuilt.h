#pragma once
// NotYetBuilt: the stand-in window of an add-in tool that is not built yet. Showing it tells the user
// "<tool> is not available yet." and unloads it again, so every Show tells it once more.
#include "platform/ui/Form.h"

#include <string>

class NotYetBuilt : public ui::Form {
public:
    NotYetBuilt(std::string name, std::string tool);

    // The message the user is shown.
    std::string Message() const { return msTool + " is not available yet."; }

protected:
    void Form_Load() override;

private:
    std::string msTool;
};
