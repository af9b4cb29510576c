-- The label a box was meant to get, kept by the station when the box's first
-- print failed: its second copy prints these values (a JSON object of the
-- label request's fields), not what the order or the packaging say by then.
create table talvo_pcp.pedido_etiqueta_caixa (
  id_lote_entrada numeric primary key,
  pedido          text not null,
  estacao         varchar(60),
  data_criacao    timestamp(0) default sysdate()
);
