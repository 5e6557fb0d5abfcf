#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace platform {

// Raised by the test hook of EndProgram, so a test sees that the program would have ended.
class ProgramEnded : public std::runtime_error {
public:
    ProgramEnded() : std::runtime_error("program ended") {}
};

// Ends the program at once, without closing its windows. The default hook exits the
// process; tests install one that throws ProgramEnded.
[[noreturn]] void EndProgram();
void setEndProgramHook(std::function<void()> hook);
// Runs the end hook unless it already ran: the program's own end after its event loop
// passes here, so that every way out runs the hook exactly once.
void RunEndProgramHook();
// From the call on, the program also ends through the hook when something else calls
// exit() (the window system does when its display is lost) and on the signals TERM, HUP
// and INT, which are taken up by the event loop: the saves the databases hold in their
// side logs are written back into their files whichever way the program ends.
void EndProgramOnExitAndSignals();

// Lets pending window events run once. The keys the user types meanwhile to the program's
// windows wait, and are handed back in order once the program is free (CommandRunning.h);
// while a command runs, clicks on the windows it holds are dropped. Tests may install a hook
// to observe or run code at that point (as an event handler would).
void DoEvents();
void setDoEventsHook(std::function<void()> hook);
// DoEvents for a point passed many times a second (after each recordset opened): posted
// events run at once, the window system's input, timers and painting at most every few
// milliseconds, which keeps the window as responsive at a fraction of the cost. The test
// hook, when set, runs every time.
void DoEventsWhenDue();
// While one lives, DoEvents and DoEventsWhenDue let nothing run (nor the test hook): code
// that a view calls in the middle of its own layout, such as the reading of a tree branch,
// goes through the data layer without the view being painted or changed under it.
class EventsHeld {
public:
    EventsHeld();
    ~EventsHeld();
    EventsHeld(const EventsHeld &) = delete;
    EventsHeld &operator=(const EventsHeld &) = delete;
};

// The program folder: where BASES.TXT, the query-mask files, the INI files and the error
// log live. Chosen by the environment variable PLANOR_HOME, else a per-user data folder.
// Always ends with "/" and exists after the call.
QString ProgramFolder();
// Overrides the folder for this process (tests point it at a temporary folder).
void setProgramFolder(const QString &folder);
// The folder of the program's error logs: the program folder, when it is the user's alone.
// Empty when another user owns it or may write in it (a log there could be planted, read
// or replaced).
QString OwnLogFolder();
// The same check on another folder (a program folder a caller names): `folder`, or empty.
QString OwnLogFolder(const QString &folder);
// The program's own files are the user's alone: files it creates get 0600, folders 0700.
void RestrictOwnFiles();

// The running program's executable name without extension ("planor").
QString ExeName();
void setExeName(const QString &name);

} // namespace platform
