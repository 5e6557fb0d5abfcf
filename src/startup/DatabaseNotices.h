#pragma once

// The program's questions and notices about the databases it opens (another program
// holding one locked, a damaged file, a server reached without encryption): the data
// layer reports each, and these boxes tell the user. Also the settings files that were not
// read because another user could have written them or they are far too large.

namespace startup {

void installDatabaseNotices();

} // namespace startup
