# How many Wine prefixes the tests may use side by side: one per core, at
# most four.
wine_test_slots() {
  local cores
  cores=$(nproc)
  [ "$cores" -gt 4 ] && cores=4
  echo "$cores"
}
