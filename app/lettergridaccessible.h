#pragma once

/// Makes Qt's accessibility describe TLetterGrid as a table of 121 cells, each
/// telling its letter, its column and row, and whether it is the last pick or
/// next to it; the focus follows the grid's current cell. Safe to call often.
void InstallLetterGridAccessibility();

/// The accessible child number of a cell: row by row, as a reader reads.
int LetterGridChildIndex(int column, int row);
