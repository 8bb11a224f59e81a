-- The amount received has no upper bound.
alter table varnio.ledger_entries drop constraint ledger_entries_received_amount_above_0_within_1e12;
alter table varnio.ledger_entries add constraint ledger_entries_received_amount_above_0_within_1e12
    check (received_amount > 0 and received_amount <> 'NaN');
