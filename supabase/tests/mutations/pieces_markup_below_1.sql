-- A piece's markup may be under 1.
create or replace function varnio.pieces_are_canonical(pieces text)
returns boolean
language plpgsql
immutable
set search_path = ''
as $$
declare
    piece text;
    parts text[];
    previous text;
    total numeric := 0;
    count int := 0;
begin
    if pieces is null then
        return true;
    end if;
    if char_length(pieces) > 4000 then
        return false;
    end if;
    foreach piece in array string_to_array(pieces, ';') loop
        parts := regexp_match(piece,
            '^([0-9A-Za-z-]{1,64}):((?:0|[1-9][0-9]*)(?:[.][0-9]*[1-9])?)(?::((?:0|[1-9][0-9]*)(?:[.][0-9]*[1-9])?))?$');
        if parts is null then
            return false;
        end if;
        if previous is not null and not (parts[1] collate "C" > previous collate "C") then
            return false;
        end if;
        if parts[2]::numeric <= 0 or (parts[3] is not null and parts[3]::numeric < 0) then
            return false;
        end if;
        previous := parts[1];
        total := total + parts[2]::numeric;
        count := count + 1;
    end loop;
    return count between 1 and 20 and total <= 100.000000001;
end;
$$;
