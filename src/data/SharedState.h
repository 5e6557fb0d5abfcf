#pragma once

// Module values of the start-up that the data-access object reads.

namespace data {

// Company setting SS_CONFIDENCIALIDAD: when off, texts that read journal lines
// (MV_ASIENTOS) are not rewritten to the security synonyms.
inline bool gConfidencialidad = false;

} // namespace data
