-- A parameter of the session, left for DBSync as the host leaves it.
INSERT INTO kelvo.kelvo_session (name, c_value, n_value)
VALUES (:name, :c_value, :n_value)
