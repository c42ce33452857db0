// The translation log: a stack of the translations in progress (a group's members are
// translated inside the group), errors attached to the innermost one, and one log line per
// finished translation, to a log file and optionally to standard output.
#pragma once

#include "iges/base/SgObject.h"
#include "iges/base/UtString.h"

#include <cstdio>
#include <string>

class SgResult;

/// The stack of translations in progress: top index (-1 when empty) and 50 slots.
struct SgResultStack {
    static constexpr int kSlots = 50;
    int top = -1;
    SgResult* slots[kSlots] = {};
};

class SgResult : public SgObject {
public:
    explicit SgResult(int sequence) : directory_seq(sequence) { }

    int sequenceNo() const { return directory_seq; }

    /// Pushes a result for the entity. Beyond the stack's 50 slots the result is neither
    /// stored nor logged; "Woops !! Stack over flow" goes to standard error once per pass.
    static void startTranslate(int sequence);
    static void completeTranslate();
    /// Attaches a warning (level 1) to the innermost translation.
    static void warnningError(int code);
    /// Attaches a fatal error (level 2) to the innermost translation.
    static void faitalError(int code);
    static void printLogMessage(int on = 1);
    static void fileoutLogMessage(const char* fileName);
    static void c3entityNo(int number);
    /// Writes a line of its own (a newline is added) where the log lines go, indented like the
    /// END line of the innermost translation in progress.
    static void logNote(const std::string& text);
    /// A pass over the file begins: a stack overflow is reported again.
    static void startTranslateAllEntity();
    static void completeTranslateAllEntity();
    static void remove();
    /// Depth of the stack (translations in progress).
    static int depth();

    static SgResultStack* result_report;
    static int error_state;
    static int log_message_out;
    static int log_file_out;
    static UtString log_file_name;

protected:
    static int checkLogfile();

private:
    static void report(int code, int level);
    void writeLog(int depth) const;
    static void writeLine(const std::string& line);

    int directory_seq;
    int result_code = 0;
    int error_level = 0;
};
