#pragma once
// The build queue's dependency order (the queue's "Arrange Queued Items").
//
// Arrange first runs the classic passes: as many passes as there are rows, each taking every row
// whose "Dependancy" names a queued project out of the queue and putting it back directly behind that
// project's row; a row put back loses its "Last Updated" cell. The passes alone can leave a row above
// a project it needs (app1(lib), app2(lib), lib(core), core ends as app2, core, lib, app1) and see
// only the one dependency the "Dependancy" cell shows, so their result is then put into a stable
// dependency order over every reference between queued projects: each row stands below every queued
// project it references, and otherwise rows keep the order the passes gave (among the rows that may
// come next, the one that stood highest comes first).
//
// A row that names itself counts as having no queued dependency. Rows on a dependency cycle keep
// their order relative to each other, and a row that needs one of them comes after all of them.
// Projects compare without regard to case. The work grows with the cube of the queue's length
// (the passes), which is nothing for queues of a few dozen rows.
#include <functional>
#include <string>
#include <vector>

struct QueueRow {
    bool Checked{false};
    std::string Project;
    std::string Dependancy;
    std::string Compatability;
    std::string LastUpdated;
    friend bool operator==(const QueueRow&, const QueueRow&) = default;
};

struct ArrangeResult {
    std::vector<QueueRow> Rows;
    // The projects on dependency cycles, in their new order; empty when there is none.
    std::vector<std::string> Cycle;
};

// The projects (of any loaded project, queued or not) that a row's project references.
using ReferencesOf = std::function<std::vector<std::string>(const QueueRow&)>;

ArrangeResult ArrangeQueue(std::vector<QueueRow> rows, const ReferencesOf& references);
