#pragma once

#include <QString>
#include <QVariant>

// The fields a box's turn starts from: each new box replaces them with a
// fresh value (LimparVariaveis), so a field added here is reset with the
// others.
struct TCamposCaixa {
    QString FRetorno;
    // The box text as the link received it, for the rows of a box that
    // failed before the link could hand over its normalised text.
    QString FTextoRecebido;
    QString FCodigoProduto;
    QString FNumeroCaixa;
    QString FTemperatura;
    QString FTipoLinha;
    QString FPecas;
    QString FPeso;
    QString FPesoUN;
    QString FSequencialProduto;
    QString vERRO;
    double vEmpresa = 0;
    double vIdLoteEntrada = 0;
    QString numero_op;
    QVariant data_producao, data_Validade, data_abate;
    double vPesoPadraoReal = 0;
    double vIdProcesso = 0;
    bool layout_padrao = true;
};
