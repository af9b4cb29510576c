#pragma once

#include "station/form/estado_estacao.h"
#include "station/thread_leitura.h"

#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

// The demo station "ESTACAO-DEMO" on `linha` for today, as the form opens it.
inline void abrirEstacaoDemo(TEstadoEstacao &estado, int linha)
{
    estado.estacao = QStringLiteral("ESTACAO-DEMO");
    estado.dataProducao = QDate::currentDate();
    estado.AbrirLinhas();
    ASSERT_TRUE(estado.AbrirConfiguracaoDaLinha(linha));
}

// Starts a serial station's run and returns once its first turn has cleared
// the reader's field: a reader text written before that would be wiped by
// the turn instead of read.
inline void iniciarLeituraSerial(TThreadLeitura &thread, TEstadoEstacao &estado)
{
    thread.LimparVariaveis();
    const quint64 antes = estado.vRetornoComPortLeitor.sequence();
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return estado.vRetornoComPortLeitor.sequence() != antes; }, 10000))
        << "the run never began its first turn";
}
