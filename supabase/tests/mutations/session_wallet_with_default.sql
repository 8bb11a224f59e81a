-- The wallet gets a default: sessions pushed without it no longer stay null.
alter table varnio.sessions alter column wallet set default 'f47ac10b-58cc-4372-a567-0e02b2c3d479';
