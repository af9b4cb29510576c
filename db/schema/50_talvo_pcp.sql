-- Schema TALVO_PCP: production lines and stations, production orders and
-- items, pre-labels, production lot entries, the automated production log,
-- separation lots, shelves, second copies and station peripherals.

-- Sequences the statements name.
create sequence talvo_pcp.sq_lote_entrada;
create sequence talvo_pcp.sq_numero_caixa;
create sequence talvo_pcp.sq_producao_automatica;
create sequence talvo_pcp.sq_lote_separacao;
create sequence talvo_pcp.sq_lote_entrada_lote_abate;
-- Keys of rows written without an explicit id.
create sequence talvo_pcp.sq_segunda_via;
create sequence talvo_pcp.sq_conta_corrente_lote;
create sequence talvo_pcp.sq_lote_entrada_nao_impresso;

-- Production lines -----------------------------------------------------------

create table talvo_pcp.linha_producao (
  id_linha_producao              numeric primary key,
  codigo_empresa                 numeric not null,
  descricao                      varchar(100),
  ativa                          numeric default 1,
  codigo_almoxarifado_producao   numeric,
  utiliza_esteira_automatizada   numeric default 0,
  fornecedor_esteira_automat     varchar(30),   -- Asuan, Aplipack, Torfresma, WR Automação or empty
  host_automatizacao             varchar(100),
  port_automatizacao             numeric,
  timeout_pesagem                numeric default 7000,   -- ms
  imprime_etiqueta_erro          numeric default 0,
  id_layout_pre_etq_erro         numeric,
  id_layout_pre_etq_produto      numeric,
  id_layout_pre_etq_quantidade   numeric,
  id_layout_etq_entrada_desossa  numeric,
  tipo_processo                  varchar(2),    -- D, E, M, I, T, RE, RP ...
  codigo_fabrica                 varchar(10),
  desativar_controle_pc_produz   numeric default 0,
  permite_selecionar_op          numeric default 0,
  lote_abate_etiqueta_op_destino numeric default 0,
  informar_qtde_pecas            numeric default 0,
  possui_etapas_producao         numeric default 0,
  localiza_op_said_prod_codbarra numeric default 0,
  identifica_produto_produzir    numeric default 0,
  permite_alt_dt_impres_sd_prd   numeric default 0
);

-- Database users allowed to work on a line.
create table talvo_pcp.usuario_linha_producao (
  id_linha_producao numeric not null,
  usuario           varchar(60) not null,
  primary key (id_linha_producao, usuario)
);

create table talvo_pcp.processo (
  id_processo numeric primary key,
  descricao   varchar(100)
);

create table talvo_pcp.linha_producao_processo (
  id_linha_producao_processo numeric primary key,
  id_linha_producao          numeric not null,
  id_processo                numeric not null,
  sequencia                  numeric,
  pesagem_entrada            varchar(1),   -- A automatic, M manual
  pesagem_saida              varchar(1),
  agrupar                    varchar(10),
  imprimir_etiqueta          numeric default 1,
  codigo_almoxarifado        numeric
);

-- Work shifts; an order bound to a shift is shown only during it.
create table talvo_pcp.turno (
  id_turno    numeric primary key,
  descricao   varchar(60),
  hora_inicio varchar(5),   -- HH24:MI
  hora_fim    varchar(5)    -- HH24:MI; earlier than hora_inicio = crosses midnight
);

-- Company parameters ---------------------------------------------------------

create table talvo_pcp.parametros (
  id_parametros                 numeric primary key,
  codigo_empresa                numeric not null,
  producao                      numeric,   -- movement type of production
  reprocessamento               numeric,   -- movement type of reprocessing
  reclassificacao               numeric,   -- movement type of reclassification
  miudos                        numeric,
  desossa                       numeric,
  hora_inicio_dia               timestamp(0),   -- only the time of day is used
  atualiza_tara_embalagem       numeric default 0,
  informar_layout_reprocesso    numeric default 0,
  impressao_automatica_producao numeric default 0,
  impressao_automatica_miudos   numeric default 0,
  impressao_automatica_tendal   numeric default 0,
  sql_carne_com_osso            text,
  utiliza_estocagem_producao    numeric default 0,
  utiliza_estocagem_miudos      numeric default 0,
  tipo_mov_industrializado      numeric,
  tara_carretilha               numeric,
  tara_gancheira                numeric,
  desmontar_pallet_ler_etq_exp  numeric default 0,
  imprime_lote_abate_testeira   numeric default 0,
  utiliza_controle_paradas      numeric default 0,
  id_motivo_estorno             numeric,
  utiliza_controle_producao     numeric default 0,
  id_tabela_pcp                 numeric    -- the company's standing default order
);
create unique index parametros_empresa on talvo_pcp.parametros (codigo_empresa);

-- Box-number settings per company.
create table talvo_pcp.parametro_numero_etiqueta (
  codigo_empresa       numeric primary key,
  formato_numero_caixa varchar(30),
  imprime_empresa      numeric default 0
);

create table talvo_pcp.parametros_produto_retorno (
  id_parametros_produto_retorno numeric primary key,
  id_parametros                 numeric,
  sequencial_produto            numeric,
  tipo_peca_retorno             varchar(10)
);

create table talvo_pcp.parametro_lote (
  id_parametro_lote numeric primary key,
  codigo_empresa    numeric,
  numero_lote       numeric,
  operacao          varchar(2),   -- RP reprocessing, RC reclassification, ...
  descricao         varchar(100)
);

-- Product groups and families ------------------------------------------------

create table talvo_pcp.familia (
  id_familia numeric primary key,
  descricao  varchar(100)
);

create table talvo_pcp.grupo (
  id_grupo   numeric primary key,
  descricao  varchar(100),
  id_familia numeric
);

create table talvo_pcp.familia_materia_prima (
  id_familia_materia_prima numeric primary key,
  id_familia               numeric,
  codigo_material          numeric
);

create table talvo_pcp.familia_composicao_produto (
  id_familia_composicao_produto numeric primary key,
  sequencial_produto            numeric,
  id_grupo                      numeric
);

create table talvo_pcp.grupo_materia_prima (
  id_grupo_materia_prima numeric primary key,
  id_grupo               numeric,
  sequencial_produto     numeric
);

-- Production orders ----------------------------------------------------------

create table talvo_pcp.tabela_pcp (
  id_tabela_pcp       numeric primary key,
  codigo_empresa      numeric,
  descricao           varchar(200),
  id_linha_producao   numeric,
  data_programacao    timestamp(0),   -- null = generic (standing) order
  situacao            varchar(1) default 'A',
  prioridade          numeric default 1,
  operacao            varchar(2),
  origem              varchar(2),
  id_ordem_venda      numeric,
  lote_abate_etiqueta numeric default 0,
  id_turno            numeric,
  data_criacao        timestamp(0) default sysdate(),
  data_fechamento     timestamp(0),
  usuario_fechamento  varchar(60),
  data_encerramento   timestamp(0)
);

create table talvo_pcp.item_tabela_pcp (
  id_item_tabela_pcp            numeric primary key,
  id_tabela_pcp                 numeric not null,
  sequencial_produto            numeric not null,
  situacao                      varchar(1) default 'A',   -- A open, P paused, C closed
  prioridade_producao           numeric default 1,
  id_processo                   numeric,
  codigo_almoxarifado           numeric,
  id_ordem_venda                numeric,
  id_parametro_lote             numeric,
  id_idioma                     numeric,
  id_layout_exp                 numeric,
  id_layout_exp_reprocesso      numeric,
  data_producao                 timestamp(0),
  data_etiqueta                 timestamp(0),
  data_abate                    timestamp(0),
  dias_validade                 numeric,
  dias_congelamento             numeric,
  imprime_validade              numeric default 1,
  quantidade_produzir           numeric,
  quantidade_produzida          numeric default 0,
  tolerancia                    numeric default 0,
  tipo_unidade_medida           varchar(1),   -- U units, P/K weight
  qtd_minima_pecas              numeric,
  qtd_maxima_pecas              numeric,
  limite_minimo_peso            numeric,
  limite_maximo_peso            numeric,
  percentual_variacao_embalagem numeric,
  tara_ordem_producao           numeric,
  tara_embalagem                numeric,
  sexo                          varchar(1),
  fator_rastreabilidade_desossa numeric default 1,
  imprime_etiqueta_pallet       numeric default 0,
  id_layout_etiqueta_pallet     numeric,
  quantidade_produzida_pallet   numeric,
  unidade_produzida_pallet      varchar(1),
  enderecar_automaticamente     numeric default 0,
  id_endereco_almoxarifado      numeric,
  pallet_distinto               numeric default 0
);
create index item_tabela_pcp_tabela on talvo_pcp.item_tabela_pcp (id_tabela_pcp);

-- Production control: start/stop history of an order.
create table talvo_pcp.historico_horas_tabela_pcp (
  id_historico_horas_tabela_pcp numeric primary key,
  id_tabela_pcp                 numeric not null,
  data_inicio                   timestamp(0),
  data_fim                      timestamp(0),
  situacao                      varchar(1),   -- A running, S started (resumed), P paused, F finished
  usuario                       varchar(60)
);
create index historico_horas_tabela on talvo_pcp.historico_horas_tabela_pcp (id_tabela_pcp);

create table talvo_pcp.ordem_producao (
  id_ordem_producao numeric primary key,
  id_tabela_pcp     numeric,
  codigo_empresa    numeric,
  data_producao     timestamp(0)
);

-- Pre-labels and separation lots ---------------------------------------------

create table talvo_pcp.lote_separacao (
  id_lote_separacao  numeric primary key,
  codigo_empresa     numeric,
  data_lote          timestamp(0),
  sequencial_produto numeric,
  sequencia_lote     numeric,
  peso_limite_lote   numeric,
  peso_produzido     numeric,
  total_amostras     numeric,
  situacao           varchar(1) default 'A'   -- A open, F closed
);
create index lote_separacao_data on talvo_pcp.lote_separacao (data_lote, sequencial_produto);

-- Pre-printed box labels read at the end of the line.
create table talvo_pcp.pre_etiqueta (
  id_pre_etiqueta        numeric primary key,
  id_alfa                varchar(7),
  id_linha_producao      numeric,
  sequencial_produto     numeric,
  codigo_empresa         numeric,
  id_tabela_pcp          numeric,
  amostra                varchar(1) default 'N',
  data_coleta_amostra    timestamp(0),
  amostra_automatica     numeric default 0,
  user_separacao_amostra varchar(60),
  data_separacao_amostra timestamp(0),
  peso_liquido           numeric,
  tara                   numeric,
  pecas                  numeric,
  id_lote_separacao      numeric,
  sequencia_etiqueta     numeric,
  ultima_etiqueta_lote   numeric default 0,
  data_criacao           timestamp(0) default sysdate(),
  usuario_criacao        varchar(60) default session_user
);
create unique index pre_etiqueta_alfa on talvo_pcp.pre_etiqueta (id_alfa);
create index pre_etiqueta_lote on talvo_pcp.pre_etiqueta (id_lote_separacao);

-- Production lot entries -----------------------------------------------------

create table talvo_pcp.lote_entrada (
  id_lote_entrada           numeric primary key,
  numero_caixa              varchar(30),
  data_producao             timestamp(0),
  sequencial_produto        numeric,
  peso                      numeric,
  tipo_movimento            numeric,
  especie_movimento         varchar(5),
  data_validade             timestamp(0),
  quantidade                numeric,
  tipo_embalagem            numeric,
  tara_total                numeric,
  estorno                   numeric default 0,
  segunda_via               numeric default 0,
  reprocessamento           numeric default 0,
  reimpressao               numeric default 0,
  producao                  numeric default 0,
  liberado                  numeric default 0,
  cancelado                 numeric default 0,
  codigo_almoxarifado       numeric,
  tara_embalagem            numeric,
  tara_caixa                numeric,
  data_etiqueta             timestamp(0),
  usuario_criacao           varchar(60) default session_user,
  data_criacao              timestamp(0) default sysdate(),
  id_idioma                 numeric,
  data_impressa             timestamp(0),
  sexo                      varchar(1),
  origem                    varchar(2),
  nome_terminal             varchar(60),
  id_tabela_pcp             numeric,
  id_item_tabela_pcp        numeric,
  id_parametro_lote         numeric,
  id_linha_producao         numeric,
  codigo_sif                varchar(20),
  utiliza_processo_producao numeric default 0,
  peso_recipiente           numeric,
  qtde_vara                 numeric,
  tara_total_vara           numeric,
  id_ordem_venda            numeric,
  data_abate                timestamp(0),
  data_congelamento         timestamp(0),
  peso_padrao_real          numeric,
  id_processo               numeric,
  agruparprocesso           varchar(10),
  id_lote_anterior          numeric,
  id_local_producao         numeric,
  id_pallet                 numeric,
  id_recipiente_industrial  numeric,
  id_recepcao_origem        numeric,
  id_rastreio_origem        numeric,
  id_item_recepcao_produto  numeric,
  id_item_lote_devolucao    numeric
);
create index lote_entrada_numero_caixa on talvo_pcp.lote_entrada (numero_caixa);
create index lote_entrada_item on talvo_pcp.lote_entrada (id_item_tabela_pcp);
create index lote_entrada_tabela on talvo_pcp.lote_entrada (id_tabela_pcp);
create index lote_entrada_rastreio on talvo_pcp.lote_entrada (id_rastreio_origem);

-- Lot entries deleted because their label was not printed (written by the
-- delete trigger of pkg_lote_entrada).
create table talvo_pcp.lote_entrada_nao_impresso (
  id_lote_entrada_nao_impresso numeric primary key
                               default nextval('talvo_pcp.sq_lote_entrada_nao_impresso'),
  id_lote_entrada              numeric,
  numero_caixa                 varchar(30),
  motivo                       varchar(4000),
  data_criacao                 timestamp(0) default sysdate(),
  usuario_criacao              varchar(60) default session_user
);

create table talvo_pcp.lote_entrada_lote_abate (
  id_lote_entrada_lote_abate numeric primary key,
  id_lote_entrada            numeric not null,
  id_lote_abate              numeric not null,
  quantidade_peca            numeric
);

-- Stock account of lots.
create table talvo_pcp.conta_corrente_lote (
  id_conta_corrente_lote numeric primary key default nextval('talvo_pcp.sq_conta_corrente_lote'),
  id_lote_entrada        numeric,
  id_documento           numeric,
  id_item_documento      numeric,
  id_tabela_pcp          numeric,
  id_item_tabela_pcp     numeric,
  id_pallet              numeric,
  sequencial_produto     numeric,
  codigo_almoxarifado    numeric,
  numero_caixa           varchar(30),
  data_movimento         timestamp(0),
  peso                   numeric,
  id_lote_origem         numeric,
  tipo_movimento         numeric,
  especie_movimento      varchar(5),
  observacao             varchar(400),
  entrada_saida          varchar(1),   -- E in, S out
  quantidade             numeric,
  data_criacao           timestamp(0) default sysdate(),
  usuario_criacao        varchar(60) default session_user
);
create index conta_corrente_lote_lote on talvo_pcp.conta_corrente_lote (id_lote_entrada);

create table talvo_pcp.etiqueta_interna (
  id_etiqueta_interna numeric primary key,
  id_lote_entrada     numeric,
  sequencial_produto  numeric,
  codigo_barra        varchar(60),
  data_criacao        timestamp(0) default sysdate()
);

-- Automated production log: one row per box outcome.
create table talvo_pcp.producao_automatica (
  id_producao_automatica numeric primary key,
  id_linha_producao      numeric,
  id_pre_etiqueta        numeric,
  id_lote_entrada        numeric,
  data_producao          timestamp(0),
  data_criacao           timestamp(0) default sysdate(),
  usuario_criacao        varchar(60) default session_user,
  string_plc             varchar(4000),
  mensagem_erro          varchar(4000),
  id_tabela_pcp          numeric,
  origem_automatica      numeric default 1,
  -- The box's identity, given when the station took its text: a journaled
  -- row and a commit whose answer was lost are found again by it.
  id_caixa               uuid
);
create unique index producao_automatica_caixa on talvo_pcp.producao_automatica (id_caixa) where id_caixa is not null;
create index producao_automatica_pre_etiqueta on talvo_pcp.producao_automatica (id_pre_etiqueta);
create index producao_automatica_criacao on talvo_pcp.producao_automatica (data_criacao);
create index producao_automatica_linha_criacao on talvo_pcp.producao_automatica (id_linha_producao, data_criacao);

-- Shelves ---------------------------------------------------------------------

create table talvo_pcp.prateleira (
  id_prateleira      numeric primary key,
  codigo_empresa     numeric,
  numero_prateleira  numeric,
  corredor           numeric,
  sequencial_produto numeric,   -- null = loose shelf
  descricao          varchar(100)
);

create table talvo_pcp.item_prateleira (
  id_item_prateleira numeric primary key,
  id_prateleira      numeric not null,
  ordem              numeric not null,
  id_lote_entrada    numeric    -- null = free position
);

create table talvo_pcp.segunda_via (
  id_segunda_via        numeric primary key default nextval('talvo_pcp.sq_segunda_via'),
  id_lote_entrada       numeric,
  id_motivo_segunda_via numeric,
  estacao               varchar(60),
  data_criacao          timestamp(0) default sysdate(),
  usuario_criacao       varchar(60) default session_user
);

-- Received traceable items (origin lots).
create table talvo_pcp.recepcao_item_rastreado (
  id_recepcao_item_rastreado numeric primary key,
  id_recepcao_produto        numeric,
  sequencial_produto         numeric,
  sif                        varchar(20),
  tipo_documento             varchar(20),
  numero_documento           varchar(60),
  data_producao              timestamp(0),
  data_validade              timestamp(0),
  lote                       varchar(60),
  ignorar_recepcao           numeric default 0
);

-- Station peripherals ----------------------------------------------------------

-- Scale models.
create table talvo_pcp.balanca (
  id_balanca                 numeric primary key,
  nome_modelo_balanca        varchar(60),
  rotina                     varchar(1),   -- G generic decoder
  forma_envio_peso           numeric,
  posicao_inicio_seq_pesagem numeric,
  tamanho_seq_pesagem        numeric
);

-- One row per company and station name.
create table talvo_pcp.parametro_balanca (
  id_parametro_balanca            numeric primary key,
  codigo_empresa                  numeric not null,
  estacao                         varchar(60) not null,
  balanca                         varchar(60),
  -- scale
  porta                           varchar(60),
  armazena_buffer                 numeric,
  bits_dados                      numeric,
  bits_parada                     numeric,
  bits_segundos                   numeric,
  caracter_estab                  varchar(10),
  caracter_zerada                 varchar(10),
  casas_decimais_arredonda_peso   numeric,
  controle_fluxo                  varchar(10),
  fim_string                      numeric,
  inicio_string                   numeric,
  intervalo_peso                  numeric,
  mascara_string_peso             varchar(60),
  numero_decimais                 numeric,
  paridade                        varchar(10),
  posicoes_estab                  numeric,
  posicoes_peso                   numeric,
  quantidade_verificacao_peso     numeric,
  sleep                           numeric,
  tamanho_string                  numeric,
  utiliza_estabilizacao_balanca   numeric default 1,
  utiliza_estabilizacao_balancao  numeric default 1,
  variacao_verificacao_peso       numeric,
  trocar_prod_balanca_zerada      numeric default 0,
  -- barcode reader
  porta_leitor                    varchar(60),
  tipo_leitor                     varchar(20),
  string_inicio_leitor            varchar(20),
  string_fim_leitor               varchar(20),
  bits_segundos_leitor            numeric,
  bits_dados_leitor               numeric,
  bits_parada_leitor              numeric,
  paridade_leitor                 varchar(10),
  controle_fluxo_leitor           varchar(10),
  enviar_feedback_leitor_serial   numeric default 0,
  -- second barcode reader
  ativa_leitor_2                  numeric default 0,
  porta_leitor_2                  varchar(60),
  tipo_leitor_2                   varchar(20),
  string_inicio_leitor_2          varchar(20),
  string_fim_leitor_2             varchar(20),
  tamanho_string_leitor_2         numeric,
  bits_segundos_leitor_2          numeric,
  bits_dados_leitor_2             numeric,
  bits_parada_leitor_2            numeric,
  paridade_leitor_2               varchar(10),
  controle_fluxo_leitor_2         varchar(10),
  env_feedback_leitor_serial_2    numeric default 0,
  -- pH reader
  utiliza_leitor_ph               numeric default 0,
  porta_leitor_ph                 varchar(60),
  tipo_leitor_ph                  varchar(20),
  bits_segundos_leitor_ph         numeric,
  bits_dados_leitor_ph            numeric,
  bits_parada_leitor_ph           numeric,
  paridade_leitor_ph              varchar(10),
  controle_fluxo_leitor_ph        varchar(10),
  string_inicio_leitor_ph         varchar(20),
  string_fim_leitor_ph            varchar(20),
  tamanho_string_leitor_ph        numeric,
  tamanho_medicao_ph              numeric,
  posicao_inicio_medicao_ph       numeric,
  numero_decimais_medicao_ph      numeric,
  -- carcass classification device
  equip_clas_utiliza              numeric default 0,
  equip_clas_confirmacao_auto     numeric default 0,
  equip_clas_carc_ini_str         varchar(20),
  equip_clas_carc_fim_str         varchar(20),
  equip_clas_porta                varchar(60),
  equip_clas_bits_segundos        numeric,
  equip_clas_bits_dados           numeric,
  equip_clas_bits_parada          numeric,
  equip_clas_paridade             varchar(10),
  equip_clas_controle_fluxo       varchar(10),
  equip_clas_inicio_toucinho      numeric,
  equip_clas_tamanho_toucinho     numeric,
  equip_clas_inicio_lombo         numeric,
  equip_clas_tamanho_lombo        numeric,
  equip_clas_inicio_pcm           numeric,
  equip_clas_tamanho_pcm          numeric,
  -- terminal and printers
  usa_spool_impressao_etiqueta    numeric default 0,
  terminal_sem_porta_serial       numeric default 0,
  utiliza_rfid                    numeric default 0,
  terminal_dif                    numeric default 0,
  porta_impressora_1              varchar(200),
  porta_impressora_2              varchar(200),
  resolucao_impressora_zebra      varchar(1) default '1',   -- 1 203 dpi, 2 300 dpi, 3 600 dpi
  -- PLC (Asuan conveyors)
  plc_comunicacao                 varchar(20),
  plc_tag_server                  varchar(200),
  plc_tag_identificador           varchar(200),
  plc_tag_read_item1              varchar(200),
  plc_tag_write_item1             varchar(200)
);
create unique index parametro_balanca_estacao on talvo_pcp.parametro_balanca (codigo_empresa, estacao);

-- Scales of a station; item values override the station's.
create table talvo_pcp.parametro_balanca_item (
  id_parametro_balanca_item     numeric primary key,
  id_parametro_balanca          numeric not null,
  id_balanca                    numeric,
  descricao_balanca             varchar(100),
  padrao                        numeric default 1,
  comunicacao                   varchar(1),   -- S serial, I network
  porta                         varchar(60),
  ip                            varchar(100),
  ip_porta                      numeric,
  detectar_porta_serial         numeric default 0,
  armazena_buffer               numeric,
  tamanho_buffer                numeric,
  bits_dados                    numeric,
  bits_parada                   numeric,
  bits_segundos                 numeric,
  caracter_estab                varchar(10),
  caracter_zerada               varchar(10),
  casas_decimais_arredonda_peso numeric,
  controle_fluxo                varchar(10),
  fim_string                    numeric,
  inicio_string                 numeric,
  intervalo_peso                numeric,
  mascara_string_peso           varchar(60),
  numero_decimais               numeric,
  paridade                      varchar(10),
  posicoes_estab                numeric,
  posicoes_peso                 numeric,
  quantidade_verificacao_peso   numeric,
  sleep                         numeric,
  tamanho_string                numeric,
  utiliza_estabilizacao_balanca numeric,
  variacao_verificacao_peso     numeric,
  comando_leitura_balanca       numeric,
  protocolo_captura_peso        numeric,
  forma_envio_peso              numeric,
  posicao_inicio_seq_pesagem    numeric,
  tamanho_seq_pesagem           numeric
);
create index parametro_balanca_item_pai on talvo_pcp.parametro_balanca_item (id_parametro_balanca);
