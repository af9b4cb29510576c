-- to_char(number, format, 'NLS_NUMERIC_CHARACTERS=''<decimal><group>''').
-- Field-by-field label layouts format their numbers with it.  As in Oracle,
-- only the elements D and G take the requested marks; a format written with
-- '.' and ',' prints them as they stand.  The format is applied with D as '.'
-- and G as ',' (independent of lc_numeric) and the marks swapped afterwards.
-- A value with more integer digits than the format holds is printed whole
-- rather than as '#' signs: a label must never lose its weight.
create function public.to_char(valor numeric, formato text, nls text) returns text
  language plpgsql immutable strict parallel safe
as $$
declare
  modelo text := replace(replace(upper(formato), 'D', '.'), 'G', ',');
  marcas text;
  txt text;
begin
  txt := pg_catalog.to_char(valor, modelo);
  if position('#' in txt) > 0 then
    txt := ltrim(pg_catalog.to_char(valor, regexp_replace(modelo, '([09])', repeat('9', 28) || '\1')));
  end if;
  marcas := substring(nls from '(?i)nls_numeric_characters\s*=\s*''?(..)');
  if marcas is null or length(marcas) <> 2 or upper(formato) !~ '[DG]' then
    return txt;
  end if;
  return translate(txt, '.,', marcas);
end
$$;

create function public.to_char(valor double precision, formato text, nls text) returns text
  language sql immutable strict parallel safe
  as $$ select public.to_char(valor::numeric, formato, nls) $$;
