#pragma once
// The sample merge: the samples of a downloaded plot go into a stored plot of the same
// logger, `offset` sample positions after the stored plot's start. A stored sample that is
// present is never overwritten; a stored gap that the download covers is filled; positions
// beyond the stored samples are appended, missing positions before them become fillers in
// a gap, and every gap gets interpolated values. The daily merge into the day's project
// file (CCorvantaFile::MergeDailyDownload) and the document's merge into a data set of
// the tree both use it.
#include "core/DataTree.h"
#include "platform/Types.h"

// The highest sample position a merge fills up to (194 days of one-second samples): a
// download that would land further out is not merged into the stored plot.
constexpr int MERGE_POSITION_LIMIT = 1 << 24;

// TRUE when anything changed in the stored plot. The positions of a plot are its sample
// indices (the times the program writes equal them); a download sample whose target
// position lies before the stored start, or at MERGE_POSITION_LIMIT or beyond, is skipped. FALSE without a change for a record
// that is no plot or a stored plot whose times and values differ in number.
BOOL MergeSamples(CDataTreeBranch* stored, const CDataTreeBranch* downloaded, int offset);
