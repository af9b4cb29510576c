#pragma once

#include "station/log/identidade_caixa.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The box in progress: each new box replaces it with a fresh value
// (LimparVariaveis), so a field added here is reset with the others. The
// cycle fills the fields of the box text; the steps fill the rest in the
// order they run.
struct TCamposCaixa {
    // Given as the run takes the box's text (the box is made fresh just before).
    QUuid idCaixa = novaIdentidadeCaixa();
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

    // --- from the box text and its line (the cycle)
    // The weight as read, then net of the tares (CalcularPeso).
    double Peso_Gravar = 0;
    QString Operacao, v_origem;
    int codigoSIF = 0;
    double codigo_almoxarifado = 0;
    QString v_especieMovimento;

    // --- order and item (CarregarDetalhesProduto)
    double peso_minimo = 0, peso_maximo = 0;
    double peca_minima = 0, peca_maxima = 0;
    QString sexo;
    bool utilizaControlePC = false;

    // --- dates (CalcularDatas)
    QString tipo_movimento;
    QDateTime p_data;
    QVariant data_impressa;

    // --- tares (CalcularTaras) and standard weight (CalcularPeso)
    double vUtilizaEmbalagemPlastica = 0;
    double peso_embalagem_externa = 0;
    double tara_embalagem = 0;
    double peso_embalagem_agregado = 0;
    double taraAgregada = 0;
    double p_tara = 0;
    double p_pesoCarretilha = 0, p_pesoGancheira = 0;
    double pesopadraoMinimo = 0, pesopadraoMaximo = 0;
};
