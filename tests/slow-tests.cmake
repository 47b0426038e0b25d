set(pantrix_slow_tests
)
