#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A test's own surroundings: a temporary program folder, the end-program hook raising
// platform::ProgramEnded, and DoEvents running nothing. Restores the defaults when
// it goes out of scope.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    // The program folder, ending in "/".
    QString folder() const;
    // A path inside the program folder.
    QString path(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
