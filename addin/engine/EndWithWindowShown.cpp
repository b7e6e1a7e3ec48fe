// A program that uses the engine, shows the progress window and returns from main without releasing
// anything: the engine's tests run it to see that such a program ends cleanly (under the sanitizers a
// read of freed memory while the statics go makes it fail).
#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/clsMessages.h"
#include "platform/vb/App.h"

int main() {
    vb::App().SetPath("C:\\Pilvex");
    vb::App().SetTitle("Pilvex");
    EnsureEngine();
    EnsureMessages();
    goMessages->SetCaption("Pilvex");
    goMessages->SetProgressBar(true);
    goMessages->SetMessageText("Numbering, please wait...");
    goMessages->Show(true);
    goMessages->AddStatus("Module1");
    return 0;
}
