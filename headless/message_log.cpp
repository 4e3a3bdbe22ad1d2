#include "headless/message_log.h"

namespace kestrano::headless {

namespace {

// A std::string must not be built from a null pointer, so null becomes empty text here.
std::string orEmpty(const char *text) { return text ? text : ""; }

}  // namespace

std::string_view messageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Info: return "info";
    case MessageKind::Error: return "error";
    case MessageKind::Warning: return "warning";
    case MessageKind::Question: return "question";
    case MessageKind::Panel: return "panel";
    }
    return "unknown";
}

std::string_view answerName(Answer answer) {
    switch (answer) {
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    case Answer::Cancel: return "cancel";
    case Answer::All: return "all";
    }
    return "unknown";
}

std::optional<Answer> parseAnswer(std::string_view text) {
    // Searches through answerName, so both directions share one set of words. The match is exact:
    // "yes" is found, "Yes" is not.
    for (Answer answer : {Answer::Yes, Answer::No, Answer::Cancel, Answer::All})
        if (answerName(answer) == text)
            return answer;
    return std::nullopt;
}

// A question titled Save with the text Overwrite? and no queued answer reads: question: [Save]
// Overwrite? -> (unanswered) no.
std::string Message::text() const {
    std::string line(messageKindName(kind));
    line += ": ";
    if (kind == MessageKind::Question && !title.empty())
        line += "[" + title + "] ";
    line += first;
    if (!second.empty())
        line += " | " + second;
    if (kind == MessageKind::Question)
        line +=
            answered ? " -> " + std::string(answerName(answer)) : " -> (unanswered) " + std::string(answerName(answer));
    return line;
}

namespace {

// The log the host's message functions record into: the one alive now.
MessageLog *currentLog = nullptr;

}  // namespace

// The C calls of "Info Messages 3", each a named function. They take no
// context, so they record into the current log; with none they show nothing
// and every question answers as if cancelled.
struct MessageLogCalls {
    static void messageInfo(const char *first, const char *second) {
        if (currentLog)
            currentLog->add(MessageKind::Info, first, second);
    }

    static void messageError(const char *first, const char *second) {
        if (currentLog)
            currentLog->add(MessageKind::Error, first, second);
    }

    static void messageWarning(const char *first, const char *second) {
        if (currentLog)
            currentLog->add(MessageKind::Warning, first, second);
    }

    static int messageOkCancel(const char *title, const char *first, const char *second) {
        return currentLog ? currentLog->ask(title, first, second, Question::OkCancel) : 0;
    }

    static int messageYesNo(const char *title, const char *first, const char *second) {
        return currentLog ? currentLog->ask(title, first, second, Question::YesNo) : 0;
    }

    static int messageYesNoCancel(const char *title, const char *first, const char *second) {
        return currentLog ? currentLog->ask(title, first, second, Question::YesNoCancel) : KH_ANSWER_CANCEL;
    }

    static int messageYesNoAll(const char *title, const char *first, const char *second) {
        return currentLog ? currentLog->ask(title, first, second, Question::YesNoAll) : KH_ANSWER_CANCEL;
    }

    // No name can be typed here: the box is recorded and answers as cancelled.
    static const char *messageAskName(const char *title, const char *label, const char *) {
        if (currentLog)
            currentLog->ask(title, label, nullptr, Question::OkCancel);
        return nullptr;
    }
};

MessageLog::MessageLog() {
    service_.info = MessageLogCalls::messageInfo;
    service_.error = MessageLogCalls::messageError;
    service_.warning = MessageLogCalls::messageWarning;
    service_.okCancel = MessageLogCalls::messageOkCancel;
    service_.yesNo = MessageLogCalls::messageYesNo;
    service_.yesNoCancel = MessageLogCalls::messageYesNoCancel;
    service_.yesNoAll = MessageLogCalls::messageYesNoAll;
    service_.askName = MessageLogCalls::messageAskName;
    currentLog = this;
}

MessageLog::~MessageLog() {
    if (currentLog == this)
        currentLog = nullptr;
}

// Returns copies, so the result stays valid while the log grows.
std::vector<Message> MessageLog::ofKind(MessageKind kind) const {
    std::vector<Message> result;
    for (const Message &message : entries_)
        if (message.kind == kind)
            result.push_back(message);
    return result;
}

void MessageLog::add(MessageKind kind, const char *first, const char *second) {
    Message message;
    message.kind = kind;
    message.first = orEmpty(first);
    message.second = orEmpty(second);
    entries_.push_back(std::move(message));
}

int MessageLog::ask(const char *title, const char *first, const char *second, Question question) {
    const bool withAll = question == Question::YesNoAll;
    Message message;
    message.kind = MessageKind::Question;
    message.title = orEmpty(title);
    message.first = orEmpty(first);
    message.second = orEmpty(second);
    if (!answers_.empty()) {
        message.answer = answers_.front();
        message.answered = true;
        answers_.pop_front();
    } else {
        message.answer = question == Question::YesNo ? Answer::No : Answer::Cancel;
    }
    // A box answers with the buttons it has: "all" counts as yes where there
    // is no such button, cancel as no on a yes/no box, no as cancel on an
    // OK/cancel box.
    const bool yes = message.answer == Answer::Yes || (message.answer == Answer::All && !withAll);
    int code = 0;
    switch (question) {
    case Question::YesNo: code = yes ? 1 : 0; break;
    case Question::OkCancel: code = yes ? 1 : 0; break;
    case Question::YesNoCancel:
        code = yes ? KH_ANSWER_YES : message.answer == Answer::No ? KH_ANSWER_NO : KH_ANSWER_CANCEL;
        break;
    case Question::YesNoAll:
        code = message.answer == Answer::All  ? KH_ANSWER_YES_TO_ALL
               : yes                          ? KH_ANSWER_YES
               : message.answer == Answer::No ? KH_ANSWER_NO
                                              : KH_ANSWER_CANCEL;
        break;
    }
    entries_.push_back(std::move(message));
    return code;
}

std::string MessageLog::print() const {
    std::string out;
    for (const Message &message : entries_)
        out += message.text() + "\n";
    return out;
}

}  // namespace kestrano::headless
