#pragma once
// The sample merge: the samples of a downloaded plot go into a stored plot of the same
// logger, `offset` sample positions after the stored plot's start. A stored sample that is
// present is never overwritten; a stored gap that the download covers is filled; positions
// beyond the stored samples are appended, missing positions before them become fillers in
// a gap, and every gap gets interpolated values. The daily merge into the day's project
// file (CCorvantaFile::MergeDailyDownload) and the document's merge into a data set of
// the tree both use it.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <cstddef>
#include <optional>

// The highest sample position a merge fills up to (194 days of one-second samples): a
// download that would land further out is not merged into the stored plot.
constexpr int MERGE_POSITION_LIMIT = 1 << 24;

// TRUE when anything changed in the stored plot. The positions of a plot are its sample
// indices (the times the program writes equal them). The callers place a download with
// MergeOffset, so every target lies in 0..MERGE_POSITION_LIMIT-1; a sample outside that
// range would be skipped. FALSE without a change for a record that is no plot or a stored
// plot whose times and values differ in number.
BOOL MergeSamples(CDataTreeBranch* stored, const CDataTreeBranch* downloaded, int offset);

// The sample position in a stored data set that starts at storedStart where a download
// starting at `start` lands (to the nearest sample), its plots at most `longest` samples
// long. Nothing when the download starts before the stored data set (its first samples
// would have no place), when it would reach MERGE_POSITION_LIMIT, or without an interval:
// such a download is kept as a data set of its own.
std::optional<int> MergeOffset(const CPreciseTime& start, const CPreciseTime& storedStart, WORD interval,
                               std::size_t longest);
