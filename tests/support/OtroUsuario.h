#pragma once

// Giving a file or folder to another user ("nobody"), for the tests of the files the
// program obeys only when they are the user's own. Only root may do it: a test that needs
// it skips without.

#include <QFile>
#include <QString>

#include <pwd.h>
#include <unistd.h>

namespace testsupport {

inline bool giveToAnotherUser(const QString &path)
{
    const struct passwd *nobody = ::getpwnam("nobody");
    return ::geteuid() == 0 && nobody
        && ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// The same for a symbolic link itself, not the file it names.
inline bool giveLinkToAnotherUser(const QString &path)
{
    const struct passwd *nobody = ::getpwnam("nobody");
    return ::geteuid() == 0 && nobody
        && ::lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

constexpr char kNeedsRootToGiveAway[] = "only root can give a file to another user here";

} // namespace testsupport
