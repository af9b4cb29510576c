#pragma once

#include "station/box/taras_caixa.h"
#include "station/links/caixa_lida.h"
#include "station/log/identidade_caixa.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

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
    // The box as it was read, once, as the run took it; each step takes its
    // own field from here.
    TCaixaLida lida;
    QString FCodigoProduto;
    QString FNumeroCaixa;
    QString FTemperatura;
    QString FTipoLinha;
    int FPecas = 0;
    QString FSequencialProduto;
    QString vERRO;
    // The pre-label as the run found it by the key its link handed up
    // (Aplipack's id, the reader's number), with its line open: the box's
    // steps take it from here instead of reading it again.
    struct TPreEtiquetaLida {
        double id = 0;
        double codigoEmpresa = 0;
        bool amostraPendente = false;
    };
    std::optional<TPreEtiquetaLida> preEtiquetaLida;
    double vEmpresa = 0;
    double vIdLoteEntrada = 0;
    QString numero_op;
    QVariant data_producao, data_Validade, data_abate;
    double vPesoPadraoReal = 0;
    double vIdProcesso = 0;
    bool layout_padrao = true;

    // --- from the box text and its line (the cycle)
    // The weight as read, in kg.
    double pesoBruto = 0;
    // What is recorded: the weight net of the tares, or the item's standard
    // weight (CalcularPeso).
    double pesoLiquido = 0;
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
    TTarasCaixa taras;
    double pesopadraoMinimo = 0, pesopadraoMaximo = 0;
};
