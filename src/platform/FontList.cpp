#include "FontList.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

FontListReader::FontListReader() : m_thread([] { QFontDatabase::families(); }) {}

FontListReader::~FontListReader()
{
    wait();
}

void FontListReader::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
