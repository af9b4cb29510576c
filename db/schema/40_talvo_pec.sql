-- Schema TALVO_PEC: slaughter (cattle purchase, slaughter lots, carcasses,
-- slaughter records), slaughter destinations and deboning weighings.

create table talvo_pec.parametros (
  codigo_empresa numeric primary key,
  habilitado_ue  numeric default 0
);

-- Sales destinations of the slaughter: traceability model, piece control,
-- lot separation and sampling rules.
create table talvo_pec.destino_abate (
  id_destino_abate            numeric primary key,
  descricao                   varchar(100),
  sigla                       varchar(10),
  mercado_interno             numeric default 0,
  tipo_destino                varchar(1),
  modelo_rastreabilidade      varchar(1),
  utiliza_controle_peca       numeric default 0,
  data_producao_data_abate    numeric default 0,
  exige_etiqueta_interna      numeric default 0,
  utiliza_separacao_lote      numeric default 0,
  qtde_maxima_kg_lote         numeric,
  formatacao_lote             varchar(60),
  tempo_parada_lote           numeric,
  coleta_primeira_caixa_lote  numeric default 0,
  coleta_aleatoria_caixa_lote numeric default 0,
  qtde_caixa_coleta_lote      numeric default 0,
  coleta_ultima_caixa_lote    numeric default 0,
  utiliza_coleta_lote         numeric default 0,
  controle_lote_por_op        numeric default 0,
  programado_op               numeric default 0
);

create table talvo_pec.ordem_compra_gado (
  id_ordem_compra_gado numeric primary key,
  codigo_empresa       numeric,
  data_abate           timestamp(0),
  quantidade_animais   numeric
);

create table talvo_pec.lote_abate (
  id_lote_abate        numeric primary key,
  id_ordem_compra_gado numeric,
  codigo_empresa       numeric,
  numero_lote          numeric,
  data_abate           timestamp(0),
  quantidade_animais   numeric
);

create table talvo_pec.carcaca_pesagem (
  id_carcaca_pesagem numeric primary key,
  id_lote_abate      numeric,
  sequencia          numeric,
  banda              numeric,
  peso               numeric,
  data_pesagem       timestamp(0)
);

create table talvo_pec.registro_abate (
  id_registro_abate       numeric primary key,
  id_lote_abate           numeric,
  id_carcaca_pesagem      numeric,
  codigo_empresa          numeric,
  data_abate              timestamp(0),
  cracha                  varchar(30),
  resultado_classificacao varchar(2),
  imprimiu                numeric default 0,
  segunda_via             numeric default 0,
  usuario_segunda_via     varchar(60)
);

create table talvo_pec.pesagem_desossa (
  id_pesagem_desossa numeric primary key,
  id_ordem_producao  numeric,
  sequencial_produto numeric,
  peso               numeric,
  data_pesagem       timestamp(0)
);

create table talvo_pec.entrada_desossa_retorno (
  id_entrada_desossa_retorno numeric primary key,
  id_ordem_producao          numeric,
  sequencial_produto         numeric,
  peso_retorno               numeric,
  data_retorno               timestamp(0)
);
