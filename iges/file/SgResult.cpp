// The translation log.
#include "iges/file/SgResult.h"

#include "iges/base/IgesNotes.h"

#include "iges/file/Directory.h"
#include "platform/NoFollowFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

SgResultStack* SgResult::result_report = nullptr;
int SgResult::error_state = 0;
int SgResult::log_message_out = 0;
int SgResult::log_file_out = 0;
UtString SgResult::log_file_name;

namespace {

std::FILE* log_file = nullptr;
bool log_file_opened = false;
// Translations started beyond the stack's depth: their completions must not pop the results
// of the translations around them.
int overflowed = 0;
// A file nested deeper than the stack overflows it at every entity; once a pass says it.
bool overflow_reported = false;

} // namespace

void SgResult::startTranslate(int sequence)
{
    if (!result_report)
        result_report = new SgResultStack();
    auto* result = new SgResult(sequence);
    if (result_report->top + 1 >= SgResultStack::kSlots) {
        if (!overflow_reported)
            igesNotes().add("Woops !! Stack over flow");
        overflow_reported = true;
        ++overflowed;
        result->unref();
        return;
    }
    result->ref();
    result_report->slots[++result_report->top] = result;
}

void SgResult::completeTranslate()
{
    if (!result_report) {
        igesNotes().add("PROGRAM ERROR");
        return;
    }
    if (overflowed > 0) {
        --overflowed;
        return;
    }
    if (result_report->top < 0) {
        igesNotes().add("Woops !! Stack under flow");
        return;
    }
    SgResult* result = result_report->slots[result_report->top];
    result_report->slots[result_report->top--] = nullptr;
    result->writeLog(result_report->top + 1);
    result->unref();
}

int SgResult::depth()
{
    return result_report ? result_report->top + 1 : 0;
}

void SgResult::report(int code, int level)
{
    error_state = level;
    if (!result_report)
        return;
    if (result_report->top < 0) {
        igesNotes().add("Woops !! Stack under flow");
        return;
    }
    SgResult* top = result_report->slots[result_report->top];
    top->result_code = code;
    top->error_level = level;
}

void SgResult::warnningError(int code)
{
    report(code, 1);
}

void SgResult::faitalError(int code)
{
    report(code, 2);
}

void SgResult::printLogMessage(int on)
{
    log_message_out = on;
}

void SgResult::fileoutLogMessage(const char* fileName)
{
    log_file_out = 1;
    log_file_name = fileName ? fileName : "";
}

int SgResult::checkLogfile()
{
    if (log_file)
        return 0;
    if (log_file_name.isEmpty())
        return -1;
    // The log replaces what stands under its name, as every output of the programs does: a
    // symbolic link there is replaced, never written through.
    log_file = platform::createReplacingFile(static_cast<const char*>(log_file_name));
    if (!log_file)
        return -1;
    log_file_opened = true;
    return 0;
}

void SgResult::writeLog(int depth) const
{
    if (!log_message_out && !log_file_out)
        return;
    const Directory* entry = Directory::getDirectory(directory_seq);
    writeLine(std::string(depth, '\t') + "<<END DIR [" + std::to_string(directory_seq) + "] Type(" +
              std::to_string(entry ? entry->entityType() : 0) + ") Result (" + std::to_string(result_code) +
              ") Error level (" + std::to_string(error_level) + ")\n");
}

void SgResult::logNote(const std::string& text)
{
    writeLine(std::string(std::max(depth() - 1, 0), '\t') + text + "\n");
}

void SgResult::writeLine(const std::string& line)
{
    if (!log_message_out && !log_file_out)
        return;
    if (log_message_out)
        std::fputs(line.c_str(), stdout);
    if (log_file_out && checkLogfile() == 0) {
        std::fputs(line.c_str(), log_file);
        std::fflush(log_file);
    }
}

void SgResult::c3entityNo(int number)
{
    const std::string text = " C3(" + std::to_string(number) + ") ";
    if (log_message_out)
        std::fputs(text.c_str(), stdout);
    if (log_file_out && log_file)
        std::fputs(text.c_str(), log_file);
}

void SgResult::startTranslateAllEntity()
{
    overflow_reported = false;
}

void SgResult::completeTranslateAllEntity()
{
    if (log_file) {
        std::fclose(log_file);
        log_file = nullptr;
    }
}

void SgResult::remove()
{
    if (log_file_opened && !log_file_name.isEmpty()) {
        completeTranslateAllEntity();
        std::remove(log_file_name);
        log_file_opened = false;
    }
}
