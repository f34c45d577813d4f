// The editor's save: a document's lines taken one at a time from the edit control, converted
// and written on two threads, with the 〓 counted and confirmed before the file is replaced.
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/BryNewlineFilter.h"
#include "codec/LineWriter.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// Lines handed over one at a time: the text (Shift_JIS unless said otherwise) and, for a kept
// line, the bytes it was read with. A source hands all of its lines to the sink, in order.
using LineSink = std::function<void(std::string_view sjis, const LineAsRead* asRead)>;
using LineSource = std::function<void(const LineSink&)>;

// Asked once every line has been written, before the file is put in place, whether the
// lines written with 〓 (in order; never none) may stay so; false puts nothing in place.
using GetaConfirm = std::function<bool(const std::vector<GetaLine>&)>;

// Writes a document with the lines taken from source as they are written, so no list of them
// is held and one pass both counts the 〓 and writes; a line given with its bytes as read is
// written with them when kanjiCode is keptCode. With byteOrderMark, a file in UTF-8 starts
// with one. The source's lines are in lineCode: Shift_JIS, or UTF-8 (whatever bytes they
// hold, written as they are in UTF-8). False when confirm refused the 〓.
bool WriteLines(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                const AnsiString& path, const LineSource& source, KanjiCode kanjiCode,
                NewlineType newlineType, KanjiCode keptCode, const GetaConfirm& confirm = {},
                bool byteOrderMark = false, KanjiCode lineCode = KanjiCode::SJIS);
