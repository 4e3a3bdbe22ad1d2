// kestrano-host check: the arguments, the report's text and JSON, and the
// progress bar; the check itself is the format library's.
#include "headless/sequence_check.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string_view>

#include "headless/exit_status.h"
#include "headless/json_schemas.h"
#include "headless/json_text.h"
#include "headless/open_failure.h"
#include "headless/terminal.h"

namespace kestrano::headless {

using sequence::CheckedFrame;
using sequence::FrameSpan;
using sequence::SequenceCheck;

namespace {

// Sequences up to this many frames finish before a bar is worth drawing.
constexpr std::size_t kFramesWithoutProgress = 8;

// A span of one frame prints as a single number: first 7 and last 7 give "7", while first 3 and
// last 5 give "3-5".
std::string spanText(const FrameSpan &s) {
    return s.first == s.last ? std::to_string(s.first) : std::to_string(s.first) + "-" + std::to_string(s.last);
}

void appendSpanJson(std::string &out, const FrameSpan &s) {
    out += "{\"first\": " + std::to_string(s.first) + ", \"last\": " + std::to_string(s.last) + "}";
}

}  // namespace

// Folder and name are joined with nothing between them, so a separator has to be part of the
// folder text already.
std::string sequenceCheckText(const SequenceCheck &c) {
    std::string out = "sequence " + c.folder + c.name + " (" + std::string(c.type) + ", " + std::to_string(c.padding) +
                      " frame digits): frames " + spanText(c.range) + ", the importer plays " +
                      spanText(c.importerRange) + "\n";
    for (const CheckedFrame &f : c.frames) {
        out += "frame " + std::to_string(f.frame) + " " + f.path + ": ";
        // A damaged frame's line ends after its reason; counts and header values are printed for
        // read frames only.
        if (!f.read) {
            out += "damaged: " + f.reason + "\n";
            continue;
        }
        // Each pair holds the kind first and the count second, and the text turns them round:
        // {"points", 8} prints as "8 points".
        for (std::size_t i = 0; i < f.counts.size(); ++i)
            out += (i ? ", " : "") + std::to_string(f.counts[i].second) + " " + std::string(f.counts[i].first);
        if (f.time) {
            out += ", time ";
            appendJsonFloat(out, *f.time);
        }
        if (f.headerFrame)
            out += ", header frame " + std::to_string(*f.headerFrame);
        out += "\n";
    }
    if (!c.missing.empty()) {
        out += "missing:";
        for (std::size_t i = 0; i < c.missing.size(); ++i)
            out += (i ? ", " : " ") + spanText(c.missing[i]);
        out += "\n";
    }
    const std::size_t damaged = c.damagedCount();
    // The frame list holds read and damaged frames, and the gaps are counted apart, so the total
    // adds the two. With 8 listed frames, 1 of them damaged, and 2 missing, this gives 10 frames,
    // 7 read, 2 missing, 1 damaged.
    out += "summary: " + std::to_string(c.frames.size() + c.missingCount()) + " frames " + spanText(c.range) + ", " +
           std::to_string(c.frames.size() - damaged) + " read, " + std::to_string(c.missingCount()) + " missing, " +
           std::to_string(damaged) + " damaged: " + (c.complete() ? "complete" : "incomplete") + "\n";
    return out;
}

// The object is put together by hand, so each piece must bring its own comma. Free text such as
// paths, names and reasons goes through appendJsonString, which also supplies the quotes.
std::string sequenceCheckJson(const SequenceCheck &c) {
    std::string out = std::string("{\n  \"schema\": \"") + kCheckSchema + "\",\n  \"path\": ";
    appendJsonString(out, c.path);
    out += ",\n  \"type\": ";
    appendJsonString(out, c.type);
    out += ",\n  \"folder\": ";
    appendJsonString(out, c.folder);
    out += ",\n  \"name\": ";
    appendJsonString(out, c.name);
    out += ",\n  \"padding\": " + std::to_string(c.padding);
    out += ",\n  \"levelOfDetail\": " + std::to_string(c.levelOfDetail);
    out += ",\n  \"range\": ";
    appendSpanJson(out, c.range);
    out += ",\n  \"importerRange\": ";
    appendSpanJson(out, c.importerRange);
    out += ",\n  \"missing\": [";
    for (std::size_t i = 0; i < c.missing.size(); ++i) {
        out += i ? ", " : "";
        appendSpanJson(out, c.missing[i]);
    }
    out += "],\n  \"frames\": [";
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const CheckedFrame &f = c.frames[i];
        out += i ? ",\n    {\"frame\": " : "\n    {\"frame\": ";
        out += std::to_string(f.frame) + ", \"path\": ";
        appendJsonString(out, f.path);
        if (!f.read) {
            out += ", \"status\": \"damaged\", \"reason\": ";
            appendJsonString(out, f.reason);
            out += "}";
            continue;
        }
        out += ", \"status\": \"read\"";
        // The kinds become keys beside "frame", "path" and "status" and are written unescaped, so
        // a kind must need no escaping and must not repeat one of those keys.
        for (const auto &[kind, count] : f.counts)
            out += ", \"" + std::string(kind) + "\": " + std::to_string(count);
        // The "header" key is left out when the file gave neither value. The comma before "frame"
        // depends on whether a time was written first.
        if (f.time || f.headerFrame) {
            out += ", \"header\": {";
            if (f.time) {
                out += "\"time\": ";
                appendJsonFloat(out, *f.time);
            }
            if (f.headerFrame)
                out += std::string(f.time ? ", " : "") + "\"frame\": " + std::to_string(*f.headerFrame);
            out += "}";
        }
        out += "}";
    }
    // An empty list closes on its own line as "[]"; otherwise the bracket goes on a new line under
    // the entries.
    out += c.frames.empty() ? "],\n" : "\n  ],\n";
    const std::size_t damaged = c.damagedCount();
    out += "  \"summary\": {\"frames\": " + std::to_string(c.frames.size() + c.missingCount()) +
           ", \"read\": " + std::to_string(c.frames.size() - damaged) +
           ", \"missing\": " + std::to_string(c.missingCount()) + ", \"damaged\": " + std::to_string(damaged) +
           ", \"complete\": " + (c.complete() ? "true" : "false") + "}\n}\n";
    return out;
}

std::string checkProgressLine(std::size_t done, std::size_t total, double seconds) {
    constexpr std::size_t kBarWidth = 30;
    // Integer division rounds down: 5 of 20 frames fill 7 of the 30 cells. A total of 0 shows a
    // full bar and avoids dividing by zero. The cap matters when done exceeds total, since the
    // unsigned count of dots below would wrap round.
    const std::size_t filled = total ? std::min(kBarWidth, done * kBarWidth / total) : kBarWidth;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                       std::to_string(done) + "/" + std::to_string(total) + " frames";
    // Without elapsed time or a finished frame there is no rate, and the estimate would divide by
    // zero, so the line stops after the counts.
    if (seconds > 0 && done > 0) {
        const double perSecond = static_cast<double>(done) / seconds;
        // Adding 0.5 before the cast rounds to the nearest whole number. At 5 of 20 frames in 2
        // seconds the rate is 2.5, shown as 3 frames/s, but the 15 frames left are divided by the
        // unrounded rate, giving 6 s.
        const auto left = static_cast<long long>(static_cast<double>(total - std::min(done, total)) / perSecond + 0.5);
        line += ", " + std::to_string(static_cast<long long>(perSecond + 0.5)) + " frames/s, " + std::to_string(left) +
                " s left";
    }
    return line;
}

int checkCommand(const CheckOptions &options, std::ostream &out, std::ostream &err) {
    const std::string &path = options.path;
    // The bar is for a person watching; a farm's log or a pipe gets none.
    const bool showProgress = errorOutputIsTerminal();
    const auto start = std::chrono::steady_clock::now();
    bool drawn = false;
    double drawnAt = 0;
    // The callback captures locals by reference, so it must not be called after this function
    // returns.
    const sequence::CheckProgress progress = [&](std::size_t done, std::size_t total) {
        if (!showProgress || total <= kFramesWithoutProgress)
            return;
        // A few redraws a second are enough to watch; the last one always shows.
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (drawn && done < total && spent - drawnAt < 0.1)
            return;
        // The carriage return draws over the previous line. The trailing spaces wipe up to three
        // characters left behind when the text gets shorter, as from "10 s left" to "9 s left".
        err << "\r" << checkProgressLine(done, total, spent) << "   " << std::flush;
        drawn = true;
        drawnAt = spent;
    };
    const sequence::SequenceCheckOutcome outcome = sequence::checkSequence(path, options.levelOfDetail, progress);
    // The bar leaves the cursor on its own line; this ends it so that an error message or the
    // report starts on a fresh one.
    if (drawn)
        err << "\n";
    if (!outcome.check) {
        // An unreadable file is described from its open fault and path; other refusals carry their
        // own wording.
        std::string reason = outcome.refusal.reason;
        if (outcome.refusal.kind == sequence::PickRefusal::Kind::Unreadable)
            reason = describeWithOpenReason(outcome.refusal.openFault, path);
        err << "kestrano-host check: " << path << ": " << reason << "\n";
        return kExitFault;
    }
    out << (options.json ? sequenceCheckJson(*outcome.check) : sequenceCheckText(*outcome.check));
    out.flush();
    // An incomplete sequence still gets its full report on `out`; only the exit status marks it as
    // a fault.
    return outcome.check->complete() ? kExitSuccess : kExitFault;
}

}  // namespace kestrano::headless
