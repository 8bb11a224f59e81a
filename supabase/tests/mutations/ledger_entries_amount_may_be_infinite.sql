-- The amount's rule forgets the infinities.
alter table varnio.ledger_entries drop constraint ledger_entries_amount_fits_the_kind;
alter table varnio.ledger_entries add constraint ledger_entries_amount_fits_the_kind
    check (amount is not null and amount <> 'NaN'
           and case when kind = 'adjustment' then amount <> 0 else amount > 0 end);
