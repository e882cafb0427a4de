-- Names the session in the server's activity view ($1, "USER@MACHINE" for the host's sessions).
SELECT pg_catalog.set_config('application_name', $1, false)
