// Maps the names that programs give their shared objects ("Carvona1.0", "Global\Mill_COM",
// "IPC Memory for Mill") to POSIX shared-memory names: one safe path component in a namespace of
// the current user, so that no name can reach outside the shared-memory folder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// The shm_open name for object `name` of kind `kind` ("mutex", "event", "sem", "mem"):
/// "/carvona-<uid>-<kind>-<name>", where the name keeps ASCII letters, digits, '.', '_' and '-'
/// and every other byte (path separators, NUL, spaces, non-ASCII) becomes '_'. When anything was
/// replaced, or a long name was cut, "~" and a 64-bit hash of the original name are appended, so
/// distinct names stay distinct ('~' never survives from a name itself). A leading "Local\" is
/// dropped, as Windows treats "Local\X" and "X" as one object. The kinds are separate
/// namespaces, so a mutex and an event of the same name never share memory. The result is at
/// most 240 bytes and never contains '/' after the first character.
///
/// When $CARVONA_OBJECT_NAMESPACE is set, its letters, digits, '_' and '-' (at most 32) follow
/// the user id after a '.': "/carvona-<uid>.<namespace>-<kind>-<name>". Programs started with
/// different namespaces share no named object, so that tests can run whole programs side by
/// side; child programs inherit the variable and with it their parent's objects.
[[nodiscard]] std::string sharedObjectName(std::string_view kind, std::string_view name);

/// The path of the local socket through which programs reach the window or service `name`
/// ("TAV Main Window"): in $XDG_RUNTIME_DIR when that is an absolute folder, else in /tmp,
/// named like sharedObjectName("socket", name), so it is the user's own and one path component.
/// The server should make it readable and writable by its owner only.
[[nodiscard]] std::string localSocketPath(std::string_view name);

/// True when `path` is a socket that belongs to the current user: a client checks this before
/// it hands anything to the server there (in a shared folder such as /tmp another user could
/// have made a socket of that name).
[[nodiscard]] bool isOwnSocket(const std::string& path);

/// True when the process at the other end of the connected local socket `descriptor` runs as
/// the current user (its credentials as the kernel took them at connect): a server checks this
/// before it acts on what a client sends.
[[nodiscard]] bool isSocketPeerCurrentUser(long long descriptor);

/// Removes every named object of this process's own namespace ($CARVONA_OBJECT_NAMESPACE) from
/// the system, live or not, its local sockets among them; nothing when no namespace is set. For a test process that
/// gave itself a namespace, so that its runs leave nothing behind.
void removeNamespaceObjects();

} // namespace platform
