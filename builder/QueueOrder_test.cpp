// Arrange over a table of queues: every row must end below each queued project it needs, and rows
// without such a need keep their order.
#include "builder/QueueOrder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/vb/Strings.h"

namespace {

// "app(lib)" is the row of project app whose "Dependancy" cell names lib.
std::vector<QueueRow> Rows(const std::string& queue) {
    std::vector<QueueRow> rows;
    for (const auto& word : vb::Split(queue, " ")) {
        QueueRow row;
        const auto open = word.find('(');
        row.Project = word.substr(0, open);
        if (open != std::string::npos)
            row.Dependancy = word.substr(open + 1, word.size() - open - 2);
        // A fixed date lets the tests see which rows had their "Last Updated" cell cleared.
        row.LastUpdated = "01/01/2001 10:00";
        rows.push_back(row);
    }
    return rows;
}

std::string Names(const std::vector<QueueRow>& rows) {
    std::string names;
    for (const auto& row : rows)
        names += (names.empty() ? "" : " ") + row.Project;
    return names;
}

TEST(Arrange, QueuesByTheDependancyColumn) {
    struct Case {
        const char* name;
        const char* queue;
        const char* expected;
        const char* cycle;
    };
    // In "two rows on one library" the passes leave app2 core lib app1; app2 then waits while core
    // and lib are taken, but still comes before app1 because it stood higher. In "self-dependency"
    // a(a) counts as having no dependency. In "cycle with a row that needs it" x needs a, so it
    // waits for the whole a-b cycle.
    const std::vector<Case> cases = {
        {"empty", "", "", ""},
        {"nothing queued depends", "a b(x) c", "a b c", ""},
        {"chain", "app(lib) lib(core) core", "core lib app", ""},
        {"chain already in order", "core lib(core) app(lib)", "core lib app", ""},
        {"two rows on one library", "app1(lib) app2(lib) lib(core) core", "core lib app2 app1", ""},
        {"diamond", "top(left) left(base) right(base) base", "base left top right", ""},
        {"dependency not queued", "app(lib) other", "app other", ""},
        {"self-dependency", "a(a) b(a)", "a b", ""},
        {"cycle of two", "a(b) b(a) c", "b a c", "b a"},
        {"cycle with a row that needs it", "x(a) a(b) b(a)", "a b x", "a b"},
        {"case of paths", "App(LIB) lib", "lib App", ""},
    };
    for (const auto& c : cases) {
        // With no references function, only the Dependancy cells create needs.
        const auto result = ArrangeQueue(Rows(c.queue), nullptr);
        EXPECT_EQ(Names(result.Rows), c.expected) << c.name;
        EXPECT_EQ(vb::Join(result.Cycle, " "), c.cycle) << c.name;
    }
}

TEST(Arrange, KeepsChecksAndCompatibilityAndClearsLastUpdatedOfMovedRows) {
    auto rows = Rows("app(lib) lib(core) core");
    rows[0].Compatability = "NOT Compatible!";
    rows[1].Checked = rows[2].Checked = true;
    rows[1].Compatability = rows[2].Compatability = "Compatible";
    const auto result = ArrangeQueue(rows, nullptr).Rows;
    ASSERT_EQ(Names(result), "core lib app");
    // core is never moved by the passes, so even its date survives.
    EXPECT_EQ(result[0], rows[2]) << "a row without a queued dependency keeps every field";
    // lib and app are moved by the passes, so they lose their date but keep Checked and
    // Compatability.
    EXPECT_EQ(result[1], (QueueRow{true, "lib", "core", "Compatible", ""}));
    EXPECT_EQ(result[2], (QueueRow{false, "app", "lib", "NOT Compatible!", ""}));
}

TEST(Arrange, EveryReferenceBetweenQueuedProjectsCounts) {
    // The "Dependancy" cell shows one dependency; the projects' references name more.
    const std::map<std::string, std::vector<std::string>> references = {
        {"app", {"ui", "data"}}, {"ui", {"core"}}, {"data", {"core", "unqueued"}}, {"tool", {}}};
    // A project missing from the map references nothing; "unqueued" in data's list matches no row
    // and is ignored.
    const auto referencesOf = [&](const QueueRow& row) {
        const auto found = references.find(row.Project);
        return found == references.end() ? std::vector<std::string>{} : found->second;
    };
    struct Case {
        const char* queue;
        const char* expected;
    };
    // In the first case the passes put app behind ui, giving tool ui app data core; then tool and
    // core are ready, ui follows core, app still waits for data, and data comes before app.
    const std::vector<Case> cases = {
        {"app(ui) tool ui data core", "tool core ui data app"},
        {"core data ui app(ui) tool", "core data ui app tool"},
        {"app data(core) ui core", "core ui data app"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(ArrangeQueue(Rows(c.queue), referencesOf).Rows), c.expected) << c.queue;
}

} // namespace
