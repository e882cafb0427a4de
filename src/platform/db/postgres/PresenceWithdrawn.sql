-- This session lets the shared advisory lock ($1, $2) go.
SELECT pg_catalog.pg_advisory_unlock_shared($1::int4, $2::int4)
