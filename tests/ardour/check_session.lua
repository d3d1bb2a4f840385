-- Loads a saved session and prints the plug-in's restored parameters ORV_PARAMS expects
-- ("Name=value;..."), failing unless each is within 1e-3 of the expected normalised value.
dofile (os.getenv ("ORV_LUA_DIR") .. "/common.lua")

orv_start_engine ()
local s = load_session (os.getenv ("ORV_SESSION_DIR"), os.getenv ("ORV_SESSION_NAME"))
assert (s, "cannot load the session")

local _, proc = orv_find_plugin (s)
assert (proc, "the plug-in is not in the reloaded session")

local ok = true
for pname, value in string.gmatch (os.getenv ("ORV_PARAMS") or "", "([^=;]+)=([^;]+)") do
    local idx = orv_param_index (proc, pname)
    local got = ARDOUR.LuaAPI.get_processor_param (proc, idx, true)
    print ("restored", pname, got, "expected", value)
    if idx < 0 or math.abs (got - tonumber (value)) > 1e-3 then ok = false end
end

close_session ()
print (ok and "RESTORED" or "NOT RESTORED")
