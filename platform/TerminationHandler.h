// How a console program ends when the program that started it cancels with SIGTERM (or the user
// with SIGINT at its console): first it is
// asked to stop by itself (a flag that its loops poll), then, should it not have ended within a
// grace period, the temporary folder it registered is removed, a child it registered is killed
// and the process ends with a fixed code. Nothing of the run is left behind either way.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

/// Installs the SIGTERM and SIGINT handler. `onTerminate` runs inside the handler and must be
/// async-signal-safe (raise an atomic flag, nothing more). After `graceSeconds` the forced end
/// described above follows with exit code `exitCode` (its low 8 bits).
void installTerminationHandler(void (*onTerminate)(), unsigned graceSeconds, int exitCode);

/// The forced end of installTerminationHandler with no grace, for a program whose work has no
/// point at which to stop by itself and that holds named objects which only ordinary code can
/// let go of (a signal handler may neither lock nor allocate): SIGTERM and SIGINT are blocked in
/// the calling thread, and so in every thread it starts later (call it before starting any), and
/// are taken by a thread of their own. That thread runs `atForcedEnd` as ordinary code (it may
/// lock and allocate, but must not wait for the work to end), then makes the forced end above
/// with `exitCode`; a stop that comes after the result file was put in place
/// (setTerminationResultFile) is too late and is ignored, as the handler ignores it. Children
/// started through Process get the default signal handling back.
void installTerminationThread(void (*atForcedEnd)(), int exitCode);

/// For a window program, which ends as its window closes: SIGTERM and SIGINT (a logout, a
/// service manager, Ctrl-C at its console) no longer end the process where it stands but each
/// make the returned descriptor readable with a byte, for the event loop to close the window
/// as the user would (the job asked about, a save in progress let finish, the work space let
/// go). Installed once; later calls return the same descriptor. -1 when no pipe can be made.
[[nodiscard]] int terminationNoticeDescriptor();
/// Reads away the bytes of the notices that came; false when none had come.
bool takeTerminationNotices();

/// A moment of a run at which a test sends a signal: when the environment's CARVONA_STOP_AT is
/// `point`, the process stops itself here (SIGSTOP) and goes on once continued, so that a kill or
/// a cancel falls exactly between two steps (Process::waitUntilStopped). Nothing otherwise.
void stopHereForTests(std::string_view point);

/// Makes a write past the file-size limit (`ulimit -f`, a quota) fail with EFBIG instead of
/// ending the program by SIGXFSZ without a word: every writer then fails as on a full disk,
/// says so and removes its temporary file. Children started through Process get the default
/// handling back.
void failWritesPastFileSizeLimit();

/// The folder of plain files that the forced end empties and removes; an empty path registers
/// none. Set it before the files appear and clear it once the folder is gone.
void setTerminationCleanupFolder(const std::filesystem::path& folder);

/// One more file that the forced end removes (a file being written under a temporary name, which
/// the writer would have removed or renamed had it been let finish); an empty path registers none.
void setTerminationCleanupFile(const std::filesystem::path& file);

/// The file a run writes under its final name, which the forced end removes unless it is still,
/// untouched, the file that stood there when it was registered: a cancelled run leaves no output
/// of its own, and what it did not touch stays. An empty path registers none.
void setTerminationCleanupOutput(const std::filesystem::path& file);

/// The child process that the forced end kills; 0 registers none.
void setTerminationChild(int pid);

/// One more temporary file for the forced end to remove, for the writers' temporary files
/// (FileReplacement registers its own). Returns the slot to release once the file is renamed
/// or removed, or -1 when every slot is taken (the file is then not removed by a forced end).
int registerTerminationTemporary(const std::filesystem::path& file);
/// Forgets the slot of registerTerminationTemporary; -1 does nothing.
void releaseTerminationTemporary(int slot);

/// The run's result: the one file whose replacement ends its work. It is put in place only when
/// no stop was asked for before (moveIntoPlace then fails and the old file stays); a stop asked
/// for while or after it is put in place is too late and is ignored, so a run never reports a
/// cancel after it replaced its result. An empty path registers none.
void setTerminationResultFile(const std::filesystem::path& file);
/// True once the result file was put in place.
[[nodiscard]] bool terminationResultCommitted();
/// The two halves of moveIntoPlace's guard around the rename over `target`. beginOutputCommit is
/// false when `target` is the result file and a stop came first; endOutputCommit says whether
/// the rename succeeded (when it failed, a stop that came meanwhile takes effect now).
[[nodiscard]] bool beginOutputCommit(const std::filesystem::path& target);
void endOutputCommit(bool renamed);

} // namespace platform
