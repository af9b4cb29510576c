#pragma once

#include "station/box/campos_caixa.h"
#include "station/log/diario_producao.h"

#include <QString>
#include <QVariant>

// The pre-label number of a box text as the log and the lot entry key it:
// null when the text has none.
QVariant numeroOuNulo(const QString &texto);

// The production log row of the box in progress on the line, with the
// message: its pre-label, its lot entry once it has one, its production
// date, its text (the normalised text, else the text as received, else
// null), its order and the row's identity (the box's own, or for the
// ERROR_9992 trace of a recorded box one derived from it).
RegistroProducaoAutomatica RegistroDaCaixa(const TCamposCaixa &caixa, int idLinhaProducao, const QString &mensagem);
