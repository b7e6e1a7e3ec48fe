#pragma once
// The temporary files of this program's writers, and clearing away what crashed writers left.
//
// A temporary stands in for a file until the file is whole (WriteFileAtomic, AtomicWriteBatch, a
// source-control database being created). It is hidden, lies beside the file, and says what it is
// and which process makes it: ".modMain.bas.being-written-by-pid1234-0.tmp" (purpose
// "being-written"; a database being created: "being-created"). SQLite's own files of such a
// temporary ("-journal", "-wal", "-shm" appended) count as part of it. AtomicWriteBatch::Commit
// clears every folder it wrote into of stale temporaries, and creating a database clears its folder.
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace win {

// A new temporary's path beside the file, unique to this process and call.
std::filesystem::path TemporaryBeside(const std::filesystem::path& file, std::string_view purpose);

// The process that made the temporary of that file name, or 0 when the name is not one of ours.
// The names of earlier versions (".modMain.bas.tmp-1234-0", ".srcsafe.db.new-1234-0") count too,
// so that their leftovers are cleared as well.
long TemporaryOwner(std::string_view name);

// Removes from the folder every temporary of ours whose process is gone: the leftovers of a process
// killed before it renamed or removed them. Temporaries of running processes stay; a folder that
// cannot be read is left alone. Answers how many files were removed.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

} // namespace win
