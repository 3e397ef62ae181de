// Gaugepane's progress handler: the worker's reports become events of class 'KWPI' posted to the
// pane's window; on the main thread they turn the chasing arrows and show the step's text, and
// an error report beeps once and tells the user that the server could not be reached.
#pragma once

#include "pdeutils/ProgressHandler.h"
#include "pdeutils/UI_ChasingArrows.h"

#include <memory>

enum : UInt32 { kEventClassPrinterInfo = 0x4B575049 }; // 'KWPI'

class PrinterInfoProgressHandler : public ProgressHandler {
public:
    // With a window, installs the window handler and, when that succeeds, makes the arrows from
    // the window's control 'arro', 1 (none when the window lacks it).
    PrinterInfoProgressHandler(WindowRef window, void* userData);
    ~PrinterInfoProgressHandler() override;

    // Posts the completion command 'KWFe' to the window (worker thread).
    void done();
    void StopProgress();
    UI_ChasingArrows* Arrows() const { return mArrows.get(); }

    // Main thread: shows one report; -9874 for a command that is not a report.
    OSStatus ProcessProgressEvent(const HICommand& command, EventRef event);

protected:
    OSStatus updateImp(ProgressArg a, ProgressArg b, ProgressArg c) override;
    OSStatus startImp(ProgressArg a, ProgressArg b, ProgressArg c) override;
    OSStatus endImp(ProgressArg a, ProgressArg b, ProgressArg c) override;
    OSStatus errorImp(ProgressArg a, ProgressArg b, ProgressArg c, ProgressArg d) override;
    OSStatus initImp() override { return noErr; }

private:
    OSStatus InstallMyEventHandler();
    void RemoveMyEventHandler();
    void InitializeChasingArrows();
    void TellUnreachable();
    static OSStatus PrinterInfoProgressEventHandler(EventHandlerCallRef call, EventRef event,
                                                    void* userData);

    EventHandlerRef mHandlerRef = nullptr;
    EventHandlerUPP mHandlerUPP = nullptr;
    std::unique_ptr<UI_ChasingArrows> mArrows;
};
