#pragma once
// frmSplash: the window shown while the add-in connects. It shows the product's logo, its version
// and where help and upgrades are found, and unloads itself 5 seconds after it was loaded (Timer1).
// The hourglass is shown while it is loaded.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

class frmSplash : public ui::Form {
public:
    ui::Frame Frame1{this, "Frame1"};
    ui::Image imgLogo{this, "imgLogo"};
    ui::Label lblVersion{this, "lblVersion"};
    ui::Label lblInfo{this, "lblInfo"};
    ui::Timer Timer1{this, "Timer1"};

    frmSplash();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void Timer1_Timer();
};
