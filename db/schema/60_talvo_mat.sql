-- Schema TALVO_MAT: materials, warehouses, movement types.

create table talvo_mat.almoxarifado (
  codigo_almoxarifado numeric primary key,
  codigo_empresa      numeric,
  descricao           varchar(100)
);

create table talvo_mat.material (
  codigo_material     numeric primary key,
  descricao           varchar(200),
  codigo_almoxarifado numeric,
  id_layout_exp       numeric      -- default label layout of the material's products
);

create table talvo_mat.tipo_movimentacao (
  codigo_tipo_movimentacao numeric primary key,
  descricao                varchar(100),
  codigo_especie           varchar(5)
);

create table talvo_mat.parametro_materiais (
  codigo_empresa       numeric primary key,
  dias_futuros_estoque numeric default 0
);
