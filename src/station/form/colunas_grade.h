#pragma once

class QTableView;

// Fits the day's grid to its viewport: every column at least as wide as its
// title, the box number whole and the refusal reason starting in view; the
// description gives way (elided, whole in its tooltip) down to a floor.
// Called again whenever the viewport changes width.
void AjustarColunasGrade(QTableView &grade);

// Two lines per row, so that a refusal reason shows whole in its column; a
// row whose reason needs more gets the lines it needs. For rows primeira to
// ultima, after they came in or changed, or for all when the column widths
// changed.
void AjustarAlturaLinhas(QTableView &grade, int primeira, int ultima);
