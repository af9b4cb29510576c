-- Schema TALVO_VEN: products, packaging, product lines, sales orders,
-- receptions and label layouts.

create table talvo_ven.linha (
  sequencial_linha numeric primary key,
  descricao        varchar(100),
  origem           varchar(2)          -- origin of the line's products (D, E, M, I, T, ...)
);

create table talvo_ven.embalagem (
  id_embalagem               numeric primary key,
  descricao                  varchar(100),
  peso                       numeric,    -- outer packaging (box) weight, kg
  utiliza_embalagem_plastica numeric default 0,
  peso_embalagem_plastica    numeric     -- plastic liner weight, kg
);

create table talvo_ven.produto (
  sequencial_produto          numeric primary key,
  codigo_produto              varchar(20) not null,
  descricao                   varchar(200),
  codigo_barra                varchar(60),
  codigo_material             numeric,
  sequencial_linha            numeric,
  id_grupo                    numeric,
  id_embalagem                numeric,
  codigo_almoxarifado         numeric,
  codigo_unidade_medida       varchar(6) default 'KG',
  permite_peso_padrao         numeric default 0,
  tipo_peso_padrao            varchar(1),
  valida_producao_peso_padrao numeric default 0,
  variacao_peso_padrao_minimo numeric,
  variacao_peso_padrao_maximo numeric,
  quantidade_embalagem        numeric,   -- pieces per collective pack
  embalagem_individual        numeric,   -- individual packaging weight per piece, kg
  embalagem_coletiva          numeric,   -- collective pack weight, kg
  especie_volume              varchar(30),
  peso_liquido                numeric,
  peso_bruto                  numeric,
  tara_producao               numeric default 0,
  tipo_classificacao          varchar(5),
  utiliza_gancheira           numeric default 0,
  tara_gancheira              numeric,
  tara_carretilha             numeric,
  dias_validade               numeric,
  calcula_validade_sobre      varchar(1) default 'E',
  exige_etiqueta_interna      numeric default 0,
  tipo_peca                   varchar(10),
  ativo                       numeric default 1
);
create unique index produto_codigo on talvo_ven.produto (codigo_produto);

-- Product descriptions per label language.
create table talvo_ven.produto_pcp (
  sequencial_produto numeric not null,
  id_idioma          numeric not null,
  descricao          varchar(200),
  primary key (sequencial_produto, id_idioma)
);

create table talvo_ven.ordem_venda (
  id_ordem_venda   numeric primary key,
  codigo_empresa   numeric,
  codigo_cliente   numeric,
  id_destino_abate numeric,
  data_emissao     timestamp(0),
  situacao         varchar(1) default 'A'
);

-- Receptions of raw material (origin traceability).
create table talvo_ven.recepcao_produto (
  id_recepcao_produto          numeric primary key,
  id_ordem_recebimento         numeric,
  codigo_empresa               numeric,
  data_recepcao                timestamp(0),
  tipo_certificado_sanitario   varchar(20),
  numero_certificado_sanitario varchar(60)
);

-- Label layouts: the new kind holds a statement and one ZPL template per
-- printer resolution; the others are described field by field.
create table talvo_ven.layout_exp (
  id_layout_exp          numeric primary key,
  descricao              varchar(200),
  prefixo                varchar(30),
  extensao               varchar(10),
  tipo                   varchar(10),
  id_idioma              numeric,
  sql                    text,
  ativo                  numeric default 1,
  novo_layout            numeric default 0,
  layout_etiqueta        text,
  layout_etiqueta_300dpi text,
  layout_etiqueta_600dpi text,
  data_utilizacao        timestamp(0),
  usuario_utilizacao     varchar(60)
);

create table talvo_ven.layout_exp_registro (
  id_layout_exp_registro numeric primary key,
  id_layout_exp          numeric not null,
  ordem                  numeric not null,
  fixo                   numeric default 0,
  descricao              varchar(100)
);
create index layout_exp_registro_layout on talvo_ven.layout_exp_registro (id_layout_exp);

create table talvo_ven.layout_exp_campo (
  id_layout_exp_campo    numeric primary key,
  id_layout_exp_registro numeric not null,
  ordem                  numeric not null,
  tipo                   varchar(1),        -- V column, U column with hexadecimal text, other constant
  formato                varchar(60),
  tamanho                numeric,
  conteudo               varchar(4000),
  nome                   varchar(100),
  elimina_espaco_vazio   numeric default 0
);
create index layout_exp_campo_registro on talvo_ven.layout_exp_campo (id_layout_exp_registro);
