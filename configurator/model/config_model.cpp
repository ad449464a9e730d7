// The dialog model lives here.
