-- Sales-schema routines: label layout use and packaging weight.

-- Records that a label layout was used (last use and user).
create function pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp double precision) returns void
  language plpgsql volatile
as $$
begin
  update talvo_ven.layout_exp
     set data_utilizacao = sysdate(),
         usuario_utilizacao = session_user
   where id_layout_exp = p_id_layout_exp::numeric;
end
$$;

-- Packaging weight of a product for a number of pieces and boxes: the outer
-- box (the order's tare when given, else the product's packaging), its
-- plastic liner, the individual packaging of each piece and one collective
-- pack per "quantidade_embalagem" pieces.  The net weight argument is kept
-- for the callers' signature and plays no part.
create function talvo_ven.peso_bruto_produto(p_sequencial_produto double precision,
                                             p_peso_liquido double precision,
                                             p_quantidade_pecas double precision,
                                             p_quantidade_caixas double precision,
                                             p_tara_ordem_producao double precision)
  returns numeric
  language plpgsql stable
as $$
begin
  return (
    select round(
             coalesce(p_quantidade_caixas::numeric, 1)
               * (case when coalesce(p_tara_ordem_producao::numeric, 0) <> 0 then p_tara_ordem_producao::numeric
                       else coalesce(e.peso, 0) end
                  + case when coalesce(e.utiliza_embalagem_plastica, 0) = 1
                         then coalesce(e.peso_embalagem_plastica, 0) else 0 end)
             + coalesce(p_quantidade_pecas::numeric, 0) * coalesce(p.embalagem_individual, 0)
             + case when coalesce(p.quantidade_embalagem, 0) > 0
                    then ceil(coalesce(p_quantidade_pecas::numeric, 0) / p.quantidade_embalagem)
                         * coalesce(p.embalagem_coletiva, 0)
                    else 0 end, 3)
      from talvo_ven.produto p
      left join talvo_ven.embalagem e on e.id_embalagem = p.id_embalagem
     where p.sequencial_produto = p_sequencial_produto::numeric
  );
end
$$;
