#include "StartupPreload.h"

#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QStringList>

namespace platform {

StartupPreload::StartupPreload()
    : m_thread([] {
          QFontDatabase::families();
          // The tool bars' extension arrow, the first picture a window reads.
          QImageReader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                      "toolbar-ext-h-16.png"))
              .read();
      })
{
}

StartupPreload::~StartupPreload()
{
    wait();
}

void StartupPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
