#pragma once
// Helpers of the splitter's tests, and a form for them: 12000 x 9000 twips, with one splitter at 1000, 800,
// 5000 x 4000 and three text boxes that the tests place inside it.
#include <memory>
#include <ostream>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "splitter/tqvSplitter2.h"

namespace TamsikSplitter::test {

// A control's rectangle, in its container's coordinates.
struct Rect {
    double left, top, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}
inline Rect RectOf(const ui::Control& c) {
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

class frmHost : public ui::Form {
public:
    tqvSplitter2 splTest{this, "splTest"};
    ui::TextBox txtA{this, "txtA"};
    ui::TextBox txtB{this, "txtB"};
    ui::TextBox txtC{this, "txtC"};
    int ResizeCount = 0;

    frmHost() : Form("frmHost") {
        Move(0, 0, 12000, 9000);
        splTest.InitNew();
        splTest.Move(1000, 800, 5000, 4000);
        for (ui::TextBox* box : {&txtA, &txtB, &txtC})
            box->Move(7, 7, 7, 7); // a place no layout gives
        splTest.Resize.Handle([this] { ++ResizeCount; });
    }

    // Puts the text boxes inside the splitter with these tags (as many as there are tags).
    void Contain(std::initializer_list<const char*> tags) {
        ui::TextBox* boxes[] = {&txtA, &txtB, &txtC};
        std::size_t i = 0;
        for (const char* tag : tags) {
            boxes[i]->SetTag(tag);
            boxes[i]->SetContainer(&splTest);
            ++i;
        }
    }
};

// A loaded host form: its events are live.
inline std::shared_ptr<frmHost> LoadedHost() {
    auto form = ui::New<frmHost>();
    form->Load();
    return form;
}

} // namespace TamsikSplitter::test
