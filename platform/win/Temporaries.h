#pragma once
// The temporary files of this program's writers, and clearing away what crashed writers left.
//
// A temporary stands in for a file until the file is whole (WriteFileAtomic, AtomicWriteBatch, a
// source-control database being created). It is hidden, lies beside the file, and says what it is,
// which process makes it and on which host: ".modMain.bas.being-written-by-pid1234-on-3f2a9c01d4e5-0.tmp"
// (purpose "being-written"; a database being created: "being-created"). SQLite's own files of such a
// temporary ("-journal", "-wal", "-shm" appended) count as part of it. AtomicWriteBatch::Commit
// clears every folder it wrote into of stale temporaries, and creating a database clears its folder.
//
// The host is twelve hexadecimal digits of a hash of the kernel's boot id and the process's PID
// namespace (the host name when they cannot be read): a process number means something only among
// processes of the same host, so a folder shared with another machine or container holds
// temporaries whose process cannot be asked after from here. Those are removed only when they have
// not changed for a day; a writer keeps its temporary for seconds, not days.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace win {

// A new temporary's path beside the file, unique to this process and call.
std::filesystem::path TemporaryBeside(const std::filesystem::path& file, std::string_view purpose);

// Who made the temporary of a file name.
struct TemporaryMaker {
    long pid = 0;     // 0: the name is not one of ours
    std::string host; // its host identity; "" in names made before it was written into them
};
// Only names of today's pattern are ours ("-by-pid<pid>-on-<host>-<n>.tmp", and the same without
// "-on-<host>" as made before hosts were named): names of other patterns may be anybody's files.
TemporaryMaker MakerOfTemporary(std::string_view name);
// The process that made the temporary of that file name, or 0 when the name is not one of ours.
long TemporaryOwner(std::string_view name);
// This host's identity as temporaries' names carry it.
const std::string& ThisHost();

// Removes from the folder every temporary of ours left by a writer that is gone: one of this host
// whose process has ended, or one of another host (or of a name without a host) that has not
// changed for a day. Temporaries of running processes stay; a folder that cannot be read is left
// alone. Answers how many files were removed.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

// ---- The file layer's own: for its sources in platform/win, not for their callers ----------------
namespace files {

// A hash of the text (FNV-1a), for names that must be told apart.
std::uint64_t Hash(std::string_view text);
// The longest a name may be in the folder.
std::size_t NameLimit(const std::filesystem::path& folder);
// The name cut to at most `size` bytes, never inside a character of UTF-8.
std::string CutName(std::string name, std::size_t size);

} // namespace files

} // namespace win
