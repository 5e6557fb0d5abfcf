/*
 * Points the platform's program folder at a temporary directory, makes ending the program throw
 * ProgramEnded and makes DoEvents do nothing; the destructor clears all three settings.
 */
#include "TestEnv.h"

#include "platform/Runtime.h"

namespace testsupport {

TestEnv::TestEnv()
{
    platform::setProgramFolder(m_dir.path());
    platform::setEndProgramHook([] { throw platform::ProgramEnded(); });
    platform::setDoEventsHook([] {});
}

TestEnv::~TestEnv()
{
    platform::setProgramFolder(QString());
    platform::setEndProgramHook({});
    platform::setDoEventsHook({});
}

QString TestEnv::folder() const
{
    return platform::ProgramFolder();
}

QString TestEnv::path(const QString &name) const
{
    return folder() + name;
}

} // namespace testsupport
