/*
 * Orders build-queue rows so that each stands below the queued projects it needs. ArrangeQueue
 * first runs one ArrangePass per row, moving rows behind the project named in their Dependancy
 * cell. It then builds a graph from each row's references plus that cell, groups cycles with
 * Components, and emits rows from the top, always taking the highest row whose needs are placed.
 * RowOf and HasQueuedDependancy compare paths through SamePath.
 */
#include "builder/QueueOrder.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "builder/FileNames.h"

namespace {

// The first matching row wins, so a project queued twice resolves to its upper row.
std::optional<std::size_t> RowOf(const std::vector<QueueRow>& rows, const std::string& project) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (SamePath(rows[i].Project, project))
            return i;
    return std::nullopt;
}

// An empty cell, a row that names itself, or a project not in the queue gives false.
bool HasQueuedDependancy(const std::vector<QueueRow>& rows, const QueueRow& row) {
    return !row.Dependancy.empty() && !SamePath(row.Dependancy, row.Project) && RowOf(rows, row.Dependancy);
}

// One pass: mark the rows with a queued dependency, then walk down the queue putting each marked row
// directly behind its dependency and going on below where it landed.
void ArrangePass(std::vector<QueueRow>& rows) {
    // Tags are taken once per pass, and a row put back is tagged false, so no row moves twice in
    // one pass.
    std::vector<bool> tagged(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        tagged[i] = HasQueuedDependancy(rows, rows[i]);
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (!tagged[at])
            continue;
        QueueRow row = std::move(rows[at]);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
        tagged.erase(tagged.begin() + static_cast<std::ptrdiff_t>(at));
        // The row is erased before the lookup, so the index found already allows for the removal;
        // the lookup finds a row because a tagged row names a queued project other than itself.
        const std::size_t place = *RowOf(rows, row.Dependancy) + 1;
        row.LastUpdated.clear();
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(place), std::move(row));
        tagged.insert(tagged.begin() + static_cast<std::ptrdiff_t>(place), false);
        // Going on from where the row landed skips the rows now above it, so one pass may not
        // finish: "app(lib) lib(core) core" gives lib app core, then app core lib, and reaches
        // core lib app only on the third pass.
        at = place;
    }
}

// Strongly connected components (Tarjan); component[i] numbers row i's component.
std::vector<std::size_t> Components(const std::vector<std::vector<std::size_t>>& edges) {
    const std::size_t n = edges.size();
    constexpr std::size_t unseen = static_cast<std::size_t>(-1);
    std::vector<std::size_t> index(n, unseen), low(n, 0), component(n, unseen), stack;
    std::vector<bool> onStack(n, false);
    std::size_t next = 0, components = 0;
    std::function<void(std::size_t)> visit = [&](std::size_t v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack[v] = true;
        for (const std::size_t w : edges[v]) {
            if (index[w] == unseen) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack[w]) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        // w starts at the sentinel so the loop pops at least once, down to and including v.
        for (std::size_t w = unseen; w != v;) {
            w = stack.back();
            stack.pop_back();
            onStack[w] = false;
            // Components are numbered in the order they close; a row outside any cycle gets a
            // component of its own.
            component[w] = components;
        }
        ++components;
    };
    for (std::size_t v = 0; v < n; ++v)
        if (index[v] == unseen)
            visit(v);
    return component;
}

} // namespace

ArrangeResult ArrangeQueue(std::vector<QueueRow> rows, const ReferencesOf& references) {
    const std::size_t n = rows.size();
    for (std::size_t pass = 0; pass < n; ++pass)
        ArrangePass(rows);

    // needs[i]: the rows that row i must stand below.
    std::vector<std::vector<std::size_t>> needs(n);
    for (std::size_t i = 0; i < n; ++i) {
        // With no references function, only the Dependancy cell counts.
        std::vector<std::string> named = references ? references(rows[i]) : std::vector<std::string>{};
        named.push_back(rows[i].Dependancy);
        for (const auto& project : named) {
            const auto j = project.empty() ? std::nullopt : RowOf(rows, project);
            // Self-references and repeats are dropped, so a single row never forms a cycle by
            // itself.
            if (j && *j != i && std::find(needs[i].begin(), needs[i].end(), *j) == needs[i].end())
                needs[i].push_back(*j);
        }
    }
    const auto component = Components(needs);
    std::vector<std::size_t> componentSize(n, 0), componentPlaced(n, 0);
    for (const std::size_t c : component)
        ++componentSize[c];

    // Stable order: repeatedly take the highest row whose needs outside its own cycle are placed,
    // each with the whole cycle it stands on.
    ArrangeResult result;
    std::vector<bool> placed(n, false);
    // Each round scans from the top and places one row; because whole cycles form no cycle among
    // themselves, some unplaced row is always ready.
    for (std::size_t count = 0; count < n; ++count) {
        for (std::size_t i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            const bool ready = std::all_of(needs[i].begin(), needs[i].end(), [&](std::size_t j) {
                // Needs inside the row's own cycle are ignored; a need outside it counts as met
                // only once all of that cycle is placed.
                return component[j] == component[i] ||
                       componentPlaced[component[j]] == componentSize[component[j]];
            });
            if (!ready)
                continue;
            placed[i] = true;
            ++componentPlaced[component[i]];
            result.Rows.push_back(rows[i]);
            // Only rows of cycles with more than one row go into Cycle, in their new order.
            if (componentSize[component[i]] > 1)
                result.Cycle.push_back(rows[i].Project);
            break;
        }
    }
    return result;
}
