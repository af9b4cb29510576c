#pragma once

class QTableView;

// Fits the day's grid to its viewport: every column at least as wide as its
// title, the box number whole and the refusal reason starting in view; the
// description gives way (elided, whole in its tooltip) down to a floor.
// Called again whenever the viewport changes width.
void AjustarColunasGrade(QTableView &grade);
