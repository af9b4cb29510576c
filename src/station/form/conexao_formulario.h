#pragma once

#include <QString>
#include <functional>

// An action of the form (start, refresh, line change) on the station's
// database as an outage may have left it. A run brings its own connection
// back; a stopped form has no run to do it, so the action does: a
// connection seen broken is reconnected before the action, and an action
// that finds it broken on the way runs once more on the reconnected one.
// While the database cannot be reached the failure reaches the operator as
// any other.
void ExecutarComConexao(const std::function<void()> &acao, const QString &banco = QStringLiteral("Data_Base"));
